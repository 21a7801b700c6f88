#pragma once

// Checks on a driver settings record that came from outside (a settings
// file, a configuration text), on the way it goes on from there.

class ZorvekDRV;
struct DriverSettingsRecord;

namespace RecordChecks {

// The coded fields a configuration text carries (all but currents and times)
// are the same in both records.
bool SameCodedFields(const DriverSettingsRecord& a, const DriverSettingsRecord& b);

// The record becomes a configuration text and, applied again, gives back the
// same fields; as command 128 its current codes never stand for more current
// than the record holds.
void AsEntryAndCommand(ZorvekDRV& drv);

} // namespace RecordChecks

#pragma once

#include <QString>
#include <QStringList>

struct DriverSettingsRecord;

// The predriver timing read-out of the driver setup: the estimated PWM
// frequency and the gate-drive checks, worked out from the record's times
// and predriver codes and the predriver tables (config/records.h).
struct TimingReadout
{
    QStringList checks; // the four lines above the settings list
    QString blanking;   // "1.50us"
    QString mixedDecay; // "4.5us"
    QString fixedOff;   // "15.0us"
    QString onTime;     // "1.50us < "
};

TimingReadout TimingReadoutOf(const DriverSettingsRecord& settings);

#pragma once

// Fuzz input as the module's 64-byte input reports.

#include "device/reportlayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ZorvekDRV;

namespace ReportFeed {

using Report = std::array<unsigned char, InputReport::size>;

// The whole 64-byte reports of the input, in order; a shorter rest is no report.
std::vector<Report> WholeReports(const std::uint8_t* data, std::size_t size);

// Hands the input to the device object's receive tick as reports of one reply
// type (byte 15 set in each), with a shorter rest as a short read, and runs
// ticks until all of it is taken in: read, dispatch, decode, announce, as
// for the module's own reports.
void ThroughReceiveTick(ZorvekDRV& drv, const std::uint8_t* data, std::size_t size,
                        std::uint8_t replyType);

} // namespace ReportFeed

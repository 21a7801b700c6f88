/*
 * Stands in for hidapi with a cursor over loaded bytes. Load sets it, hid_read hands out at most
 * one report per call and moves it on, and Pending tells whether anything is left. Only
 * ScriptedHid::path opens, and writes claim every byte sent.
 */
#include "scriptedhid.h"

#include "device/reportlayout.h"

#include <hidapi.h>

#include <algorithm>
#include <cstring>

namespace {
const std::uint8_t* next = nullptr;
std::size_t left = 0;
} // namespace

namespace ScriptedHid {

void Load(const std::uint8_t* data, std::size_t size)
{
    next = data;
    left = size;
}

bool Pending()
{
    return left > 0;
}

} // namespace ScriptedHid

extern "C" {

hid_device_info* hid_enumerate(unsigned short, unsigned short)
{
    return nullptr;
}

void hid_free_enumeration(hid_device_info*) {}

hid_device* hid_open_path(const char* path)
{
    // Any pointer that is not null: no call looks behind it.
    static int device;
    return std::strcmp(path, ScriptedHid::path) == 0 ? reinterpret_cast<hid_device*>(&device)
                                                     : nullptr;
}

int hid_set_nonblocking(hid_device*, int)
{
    return 0;
}

int hid_write(hid_device*, const unsigned char*, size_t length)
{
    return int(length);
}

int hid_read(hid_device*, unsigned char* data, size_t length)
{
    // Takes the least of what is left, one report and the caller's buffer: 150 bytes left give 64,
    // 64, then 22, then 0.
    const std::size_t count = std::min({left, std::size_t(InputReport::size), std::size_t(length)});
    if (count > 0)
        std::memcpy(data, next, count);
    next += count;
    left -= count;
    return int(count);
}

void hid_close(hid_device*) {}

} // extern "C"

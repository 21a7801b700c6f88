#pragma once

// Multi-byte fields of the reports: the module sends most of its values
// most significant byte first and takes its commands least significant
// byte first. One place for both, on plain byte positions.

#include <QtGlobal>

namespace BytePacking {
inline quint32 BE16(const unsigned char* bytes, int position)
{
    return quint32(bytes[position]) << 8 | bytes[position + 1];
}

inline quint32 BE32(const unsigned char* bytes, int position)
{
    return quint32(bytes[position]) << 24 | quint32(bytes[position + 1]) << 16 |
           quint32(bytes[position + 2]) << 8 | bytes[position + 3];
}

inline quint32 LE16(const unsigned char* bytes, int position)
{
    return quint32(bytes[position + 1]) << 8 | bytes[position];
}

inline quint32 LE32(const unsigned char* bytes, int position)
{
    return quint32(bytes[position + 3]) << 24 | quint32(bytes[position + 2]) << 16 |
           quint32(bytes[position + 1]) << 8 | bytes[position];
}

inline void PutLE16(unsigned char* bytes, int position, quint32 value)
{
    bytes[position] = static_cast<unsigned char>(value);
    bytes[position + 1] = static_cast<unsigned char>(value >> 8);
}

inline void PutLE32(unsigned char* bytes, int position, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[position + i] = static_cast<unsigned char>(value >> (8 * i));
}
} // namespace BytePacking

#pragma once

#include <cstdint>

// The Presentation Manager's basic types and parameter packing, as our layer declares them.
namespace kestra::pm {

using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::uint32_t;
using APIRET = ULONG;
using PSZ = char*;
using PCSZ = const char*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using LHANDLE = std::uintptr_t;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPOINTER = LHANDLE;
using HPS = LHANDLE;
using HMODULE = LHANDLE;
using HPROGRAM = LHANDLE;
using HSWITCH = LHANDLE;
using PID = ULONG;
using TID = ULONG;

inline constexpr LHANDLE NULLHANDLE = 0;
inline constexpr HWND HWND_DESKTOP = 1;

using MPARAM = void*;
using MRESULT = void*;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

inline MPARAM MPFROMLONG(ULONG value)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a message parameter carries numbers in a pointer
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(value));
}
inline MPARAM MPFROMSHORT(USHORT value)
{
    return MPFROMLONG(value);
}
inline MPARAM MPFROM2SHORT(USHORT low, USHORT high)
{
    return MPFROMLONG(ULONG(low) | ULONG(high) << 16);
}
inline MPARAM MPFROMP(const void* pointer)
{
    return const_cast<void*>(pointer);
}
inline MPARAM MPFROMHWND(HWND window)
{
    return reinterpret_cast<MPARAM>(window); // NOLINT(performance-no-int-to-ptr): a handle as a parameter
}
inline MPARAM MPVOID()
{
    return nullptr;
}

inline ULONG LONGFROMMP(MPARAM mp)
{
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp)
{
    return static_cast<USHORT>(LONGFROMMP(mp));
}
inline USHORT SHORT2FROMMP(MPARAM mp)
{
    return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
inline void* PVOIDFROMMP(MPARAM mp)
{
    return mp;
}

inline MRESULT MRFROMLONG(ULONG value)
{
    return MPFROMLONG(value);
}
inline MRESULT MRFROMSHORT(USHORT value)
{
    return MPFROMLONG(value);
}
inline ULONG LONGFROMMR(MRESULT mr)
{
    return LONGFROMMP(mr);
}
inline USHORT SHORT1FROMMR(MRESULT mr)
{
    return SHORT1FROMMP(mr);
}

// Window coordinates: origin at the lower left, y upwards; xRight and yTop lie just outside.
struct RECTL {
    LONG xLeft = 0;
    LONG yBottom = 0;
    LONG xRight = 0;
    LONG yTop = 0;
};

} // namespace kestra::pm

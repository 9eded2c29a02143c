#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestra {

// The Control Program calls the drive probe makes, with the system's own names. DosBeep
// belongs to the window layer, which rings the window system's bell.

using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using UCHAR = unsigned char;
using BYTE = unsigned char;
using CHAR = char;
using APIRET = ULONG;
using HFILE = ULONG;
using PVOID = void*;
using PULONG = ULONG*;
using PCSZ = const char*;

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_INVALID_FUNCTION = 1;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_INVALID_HANDLE = 6;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_DRIVE = 15;
inline constexpr APIRET ERROR_NOT_READY = 21;
inline constexpr APIRET ERROR_GEN_FAILURE = 31;
inline constexpr APIRET ERROR_NOT_SUPPORTED = 50;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
inline constexpr APIRET ERROR_INVALID_CATEGORY = 117;
inline constexpr APIRET ERROR_INVALID_LEVEL = 124;

inline constexpr ULONG FERR_DISABLEHARDERR = 0x0000;
inline constexpr ULONG FERR_DISABLEEXCEPTION = 0x0002;

inline constexpr ULONG FSAIL_QUERYNAME = 1;
inline constexpr USHORT FSAT_LOCALDRV = 3;
inline constexpr USHORT FSAT_REMOTEDRV = 4;

inline constexpr ULONG FSIL_ALLOC = 1;
inline constexpr ULONG FSIL_VOLSER = 2;

inline constexpr ULONG IOCTL_DISK = 8;
inline constexpr ULONG DSK_BLOCKREMOVABLE = 0x20;

// Reply of the attach query. The three texts follow one another, each with its NUL:
// szName at 8, szFSDName at 9 + cbName, rgFSAData at 10 + cbName + cbFSDName.
struct FSQBUFFER2 {
    USHORT iType;
    USHORT cbName;
    USHORT cbFSDName;
    USHORT cbFSAData;
    UCHAR szName[1];
};
using PFSQBUFFER2 = FSQBUFFER2*;
inline constexpr std::size_t fsqNameOffset = offsetof(FSQBUFFER2, szName);
static_assert(fsqNameOffset == 8);

// Reply of the allocation query (FSIL_ALLOC).
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
};
static_assert(sizeof(FSALLOCATE) == 20);

// Our addition to the allocation answer, given where the buffer has room for it: the file
// system's capacity and free space in bytes, exact where the FSALLOCATE figures cannot be
// (their product stops short of 2^64, and a 32-bit count of a large volume may round).
// fBytes is 1 when the counts are given; free space never exceeds the capacity.
struct FSALLOCATEBYTES {
    FSALLOCATE alloc;
    ULONG fBytes;
    ULONG cbTotalHigh;
    ULONG cbTotalLow;
    ULONG cbAvailHigh;
    ULONG cbAvailLow;
};
static_assert(sizeof(FSALLOCATEBYTES) == 40);

struct VOLUMELABEL {
    BYTE cch;
    CHAR szVolLabel[12]; // at most 11 characters and the NUL
};

// Reply of the volume query (FSIL_VOLSER): the 32-bit serial, then the label.
struct FSINFO {
    ULONG ulVSN;
    VOLUMELABEL vol;
};
static_assert(sizeof(FSINFO) == 20);

class ControlProgram {
public:
    virtual ~ControlProgram() = default;

    virtual APIRET DosError(ULONG error) = 0;
    virtual APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                                    PULONG pcbBuffLength) = 0;
    virtual APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) = 0;
    virtual APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                               PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) = 0;
    // Ours, beyond the Control Program: a survey begins here, before its first call. The system
    // looks at its drives once for every call of the survey that follows, so each call of it
    // answers from the same view of the machine.
    virtual void startSurvey() = 0;
    // Ours: why the survey that the last startSurvey began could see no drive at all, as a
    // sentence for the user; empty when nothing stopped it.
    virtual std::string surveyFailure() const = 0;
};

} // namespace kestra

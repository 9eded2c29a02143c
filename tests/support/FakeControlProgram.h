/*
 * Answers drive queries from a script: a test fills a map of drives by letter, and the calls look
 * their answers up there. Each query checks its arguments with EXPECT macros, which record a
 * failure but let the call go on, then counts the call and finds the letter. A missing letter
 * gives ERROR_INVALID_DRIVE and a scripted error is returned before the caller's buffer is
 * written; otherwise the reply is copied there as raw bytes. Each survey has to call startSurvey
 * and then DosError once, because the two tallies are compared.
 */
#pragma once

#include "survey/ControlProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestra::testing {

// What one drive letter answers. A letter without an entry has no drive at all.
struct FakeDrive {
    APIRET attachResult = NO_ERROR;
    USHORT iType = FSAT_LOCALDRV;
    std::string fsdName = "JFS";
    std::string attachData{};
    // Skips layout(), so a test can send a reply whose lengths and texts disagree or that is cut
    // short.
    std::vector<UCHAR> rawAttach{}; // when not empty, the whole reply as it stands
    APIRET volumeResult = NO_ERROR;
    ULONG serial = 0;
    std::string label{}; // more than 11 bytes arrive without their NUL
    APIRET ioctlResult = NO_ERROR;
    BYTE removableAnswer = 1; // fixed medium
    APIRET allocResult = NO_ERROR;
    // By default 8 sectors of 512 bytes make a 4096-byte unit, so 1000 units give 4,096,000 bytes
    // in all and 100 free units give 409,600.
    FSALLOCATE allocation{0, 8, 1000, 100, 512};
    // Capacity and free space in bytes, given after the FSALLOCATE where there is room.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> exactBytes{};
    std::string mountPoint = "/";
};

// Answers from a script and checks that every call is made as the system expects it.
class FakeControlProgram : public ControlProgram {
public:
    // Keyed by capital letter, since two of the queries work the letter out from a number by
    // adding to 'A'.
    std::map<char, FakeDrive> drives;
    std::vector<ULONG> errorModes; // one per survey
    // Counted before the lookup, so calls for letters without a drive and calls that fail are
    // included.
    std::map<char, int> attachCalls;
    std::map<char, int> volumeCalls;
    std::map<char, int> ioctlCalls;
    std::map<char, int> allocCalls;

    int surveysStarted = 0;

    void startSurvey() override { ++surveysStarted; }
    APIRET DosError(ULONG error) override
    {
        // Each survey is started before its first call.
        EXPECT_EQ(surveysStarted, static_cast<int>(errorModes.size()) + 1);
        // Pushed after the check above: in the first survey 1 start meets 0 modes plus 1. A second
        // DosError in the same survey would compare 1 with 2 and fail the test.
        errorModes.push_back(error);
        return NO_ERROR;
    }

    APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                            PULONG pcbBuffLength) override
    {
        EXPECT_EQ(std::strlen(pszDeviceName), 2u);
        EXPECT_EQ(pszDeviceName[1], ':');
        EXPECT_EQ(ulOrdinal, 0u);
        EXPECT_EQ(ulFSAInfoLevel, FSAIL_QUERYNAME);
        // The length goes in as the room in the buffer and comes out as the size of the reply; on
        // an error it stays as it was.
        EXPECT_EQ(*pcbBuffLength, 1024u);
        auto* buffer = reinterpret_cast<UCHAR*>(pfsqb);
        EXPECT_TRUE(std::all_of(buffer, buffer + *pcbBuffLength, [](UCHAR c) { return c == 0; }));

        const char letter = pszDeviceName[0];
        ++attachCalls[letter];
        const FakeDrive* drive = find(letter);
        if (drive == nullptr) {
            return ERROR_INVALID_DRIVE;
        }
        if (drive->attachResult != NO_ERROR) {
            return drive->attachResult;
        }
        std::vector<UCHAR> reply = drive->rawAttach.empty() ? layout(*drive, pszDeviceName) : drive->rawAttach;
        // The min lets this only shorten the reply, so an oversized rawAttach is cut to the
        // caller's room and still answers NO_ERROR.
        reply.resize(std::min<std::size_t>(reply.size(), *pcbBuffLength));
        std::memcpy(buffer, reply.data(), reply.size());
        *pcbBuffLength = static_cast<ULONG>(reply.size());
        return NO_ERROR;
    }

    APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) override
    {
        EXPECT_GE(disknum, 3u);
        EXPECT_LE(disknum, 26u);
        EXPECT_EQ(cbBuf, infolevel == FSIL_VOLSER ? 20u : sizeof(FSALLOCATEBYTES));
        // Drives count from 1 here: 3 gives 'C' and 26 gives 'Z'. DosDevIOCtl counts from 0.
        const char letter = static_cast<char>('A' + disknum - 1);
        const FakeDrive* drive = find(letter);
        if (infolevel == FSIL_VOLSER) {
            ++volumeCalls[letter];
            if (drive == nullptr || drive->volumeResult != NO_ERROR) {
                return drive == nullptr ? ERROR_INVALID_DRIVE : drive->volumeResult;
            }
            FSINFO info{};
            info.ulVSN = drive->serial;
            // The length stops at 11 even for a longer label, while the copy below may fill the
            // whole array. A shorter label keeps its NUL because info starts zeroed.
            info.vol.cch = static_cast<BYTE>(std::min<std::size_t>(drive->label.size(), 11));
            std::memcpy(info.vol.szVolLabel, drive->label.data(),
                        std::min(drive->label.size(), sizeof info.vol.szVolLabel));
            std::memcpy(pBuf, &info, sizeof info);
            return NO_ERROR;
        }
        EXPECT_EQ(infolevel, FSIL_ALLOC);
        ++allocCalls[letter];
        if (drive == nullptr || drive->allocResult != NO_ERROR) {
            return drive == nullptr ? ERROR_INVALID_DRIVE : drive->allocResult;
        }
        // The plain FSALLOCATE is written first and stands alone when the drive has no exact byte
        // counts.
        std::memcpy(pBuf, &drive->allocation, sizeof drive->allocation);
        // The size is tested again because a failed EXPECT above does not stop the call, and the
        // longer reply would overrun a smaller buffer.
        if (drive->exactBytes && cbBuf >= sizeof(FSALLOCATEBYTES)) {
            const auto [total, available] = *drive->exactBytes;
            // Each 64-bit count is split into its high and low 32 bits: 5,368,709,120 bytes become
            // 1 and 1,073,741,824.
            const FSALLOCATEBYTES reply{drive->allocation,
                                        1,
                                        static_cast<ULONG>(total >> 32),
                                        static_cast<ULONG>(total),
                                        static_cast<ULONG>(available >> 32),
                                        static_cast<ULONG>(available)};
            std::memcpy(pBuf, &reply, sizeof reply);
        }
        return NO_ERROR;
    }

    APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                       PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) override
    {
        EXPECT_EQ(hDevice, 0xFFFFFFFFu);
        EXPECT_EQ(category, IOCTL_DISK);
        EXPECT_EQ(function, DSK_BLOCKREMOVABLE);
        EXPECT_EQ(cbParmLenMax, 2u);
        EXPECT_EQ(*pcbParmLen, 2u);
        EXPECT_EQ(cbDataLenMax, 1u);
        EXPECT_EQ(*pcbDataLen, 1u);
        const auto* params = static_cast<const UCHAR*>(pParams);
        EXPECT_EQ(params[0], 0);
        // The second parameter byte is the drive counted from 0, so 2 gives 'C'.
        const char letter = static_cast<char>('A' + params[1]);
        ++ioctlCalls[letter];
        const FakeDrive* drive = find(letter);
        if (drive == nullptr || drive->ioctlResult != NO_ERROR) {
            return drive == nullptr ? ERROR_INVALID_DRIVE : drive->ioctlResult;
        }
        *static_cast<BYTE*>(pData) = drive->removableAnswer;
        return NO_ERROR;
    }

    std::string surveyFailure() const override { return {}; }

    // Where the letter's drive is mounted; empty without a drive.
    std::string mountPoint(char letter) const
    {
        const FakeDrive* drive = find(letter);
        return drive == nullptr ? std::string() : drive->mountPoint;
    }

private:
    // Uses find rather than operator[], which would add a default drive for each letter asked
    // about. The pointer holds until that entry is erased.
    const FakeDrive* find(char letter) const
    {
        const auto found = drives.find(letter);
        return found == drives.end() ? nullptr : &found->second;
    }

    // Builds the reply as four USHORTs, the type and three text lengths, with the texts from
    // fsqNameOffset on. The lengths leave out the NULs: "C:", "JFS" and no attach data give 2, 3
    // and 0, while the texts take 3 + 4 + 1 = 8 bytes.
    static std::vector<UCHAR> layout(const FakeDrive& drive, PCSZ name)
    {
        // The NULs are added as characters; as "\0" literals they would be empty strings and add
        // nothing.
        const std::string texts = std::string(name) + '\0' + drive.fsdName + '\0' + drive.attachData + '\0';
        const USHORT header[4] = {drive.iType, static_cast<USHORT>(std::strlen(name)),
                                  static_cast<USHORT>(drive.fsdName.size()),
                                  static_cast<USHORT>(drive.attachData.size())};
        std::vector<UCHAR> reply(fsqNameOffset + texts.size());
        std::memcpy(reply.data(), header, sizeof header);
        std::memcpy(reply.data() + fsqNameOffset, texts.data(), texts.size());
        return reply;
    }
};

} // namespace kestra::testing

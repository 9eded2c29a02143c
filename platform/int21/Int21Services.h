#pragma once

#include "dos/DosServices.h"
#include "dos/DriveDetails.h"
#include "platform/linux/DriveModel.h"

#include <cstdint>
#include <memory>

namespace kestra {

// The DOS services of the text edition's probe, answered from this machine's drives as
// MS-DOS with a network redirector would answer them. The same object tells the details of
// each drive of its last survey, for the document for scripts.
class Int21Services final : public DosServices, public DriveDetailsLookup {
public:
    explicit Int21Services(std::unique_ptr<linuxos::DriveModel> model);

    void setInterruptVector(std::uint8_t interrupt, CriticalErrorHandler handler) override;
    void startSurvey() override;
    Registers ioctlIsRemote(std::uint8_t driveNumber) override;
    void setDiskTransferAddress(FindBuffer& transferArea) override;
    Registers findFirst(const char* pattern, std::uint16_t attributes) override;
    Registers ioctlGetMediaId(std::uint8_t driveNumber, std::uint8_t category, MediaIdReply& reply) override;
    Registers getRedirectionEntry(std::uint16_t index, RedirectionName& localDeviceName,
                                  RedirectionName& networkName) override;
    Registers ioctlIsRemovable(std::uint8_t driveNumber) override;
    Registers getExtendedFreeSpace(const char* rootPath, FreeSpaceReply& reply, std::uint16_t replyLength) override;
    Registers getDiskFreeSpace(std::uint8_t driveNumber) override;
    std::string surveyFailure() const override;

    NotReady whyNotReady(std::uint8_t driveNumber) override;

    bool driveDetails(char letter, DriveDetails& details) override;

private:
    std::unique_ptr<linuxos::DriveModel> model_;
    FindBuffer* transferArea_ = nullptr;
};

// The services on the machine's own drives.
std::unique_ptr<Int21Services> makeDosServices();

} // namespace kestra

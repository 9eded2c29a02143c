#pragma once

#include "platform/linux/sys/ErrorOr.h"

namespace kestra::testing {

// The errno value an answer failed with, 0 for one that holds a value: a test compares it
// without trapping on the alternative that is not there.
template <typename T>
int errorCode(const linuxos::ErrorOr<T>& answer)
{
    return answer.isError() ? answer.error().code : 0;
}

} // namespace kestra::testing

#include "base/ErrorRecord.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

TEST(RecordOfCurrentException, GivesEachKindOfFailureARecord) {
    const auto recordOf = [](auto raise) {
        try {
            raise();
        } catch (...) {
            return RecordOfCurrentException();
        }
        return ErrorRecord{};
    };
    EXPECT_EQ(recordOf([] { RaiseOverflow(); }).Number, kErrOverflow);
    EXPECT_EQ(recordOf([] { throw std::bad_alloc(); }).Number, OutOfMemoryRecord().Number);
    const ErrorRecord unexpected = recordOf([] { throw std::runtime_error("detail"); });
    EXPECT_EQ(unexpected.Number, kErrInternal);
    EXPECT_NE(unexpected.Description.find("detail"), std::string::npos);
    EXPECT_EQ(recordOf([] { throw 1; }).Number, kErrInternal);
}

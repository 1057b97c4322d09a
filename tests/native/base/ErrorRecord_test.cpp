/*
 * Checks that base::RecordOfCurrentException, called inside a catch, turns each kind of thrown
 * value into a record: an overflow into kErrOverflow, bad_alloc into the out-of-memory number, and
 * anything else, even an int, into kErrInternal.
 */
#include "base/ErrorRecord.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

TEST(RecordOfCurrentException, GivesEachKindOfFailureARecord) {
    const auto recordOf = [](auto raise) {
        try {
            raise();
        } catch (...) {
            return base::RecordOfCurrentException();
        }
        return base::ErrorRecord{};
    };
    EXPECT_EQ(recordOf([] { base::RaiseOverflow(); }).Number, base::kErrOverflow);
    EXPECT_EQ(recordOf([] { throw std::bad_alloc(); }).Number, base::OutOfMemoryRecord().Number);
    const base::ErrorRecord unexpected = recordOf([] { throw std::runtime_error("detail"); });
    EXPECT_EQ(unexpected.Number, base::kErrInternal);
    EXPECT_NE(unexpected.Description.find("detail"), std::string::npos);
    EXPECT_EQ(recordOf([] { throw 1; }).Number, base::kErrInternal);
}

/*
 * Feeds made-up /proc status text to procKilobyteField and checks which keys answer a byte count
 * and which answer nothing.
 */
#include "platform/system/ProcFields.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcFieldsTest, KilobyteFields)
{
    const QByteArray status = "Name:\tcat\nVmPeak:\t    5472 kB\nVmSize:\t    5440 kB\nVmLck:\t       0 kB\n"
                              "Threads:\t1\nBad:\t12 MB\nHuge:\t18446744073709551615 kB\n";
    struct Case {
        const char* key;
        // The whole optional is compared, so VmLck must answer a present 0, not nothing.
        std::optional<std::uint64_t> bytes;
    };
    // VmSize, for instance, is 5440 kB, which makes 5570560 bytes.
    const Case cases[] = {
        {"VmSize", 5440u * 1024},
        {"VmPeak", 5472u * 1024},
        {"VmLck", 0u},
        {"Vm", std::nullopt},       // a key is matched whole
        {"Threads", std::nullopt},  // no unit
        {"Bad", std::nullopt},      // another unit
        {"Huge", std::nullopt},     // does not fit in bytes
        {"Missing", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::procKilobyteField(status, c.key), c.bytes) << c.key;
}

} // namespace

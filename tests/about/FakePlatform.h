/*
 * Answers the processor, Windows version, system and display questions of the About code from
 * plain members instead of the real machine. A test fills those members, lets the code under test
 * query the object through its platform interface, and checks the result or the logs and counters
 * some fakes keep. An empty optional makes its query fail, so a single reset() turns a success
 * into a failure. FakeMachine builds one fake of each kind with default answers, moves them into a
 * SystemInfoSources and keeps raw pointers, so that tests can still change the answers afterwards.
 */
#pragma once

// Made-up machines for the About tests: recorded processor registers, a
// scripted Windows, fixed system answers and a fixed list of display modes.

#include "about/CWinVersionInfo.h"
#include "about/SystemInfoSources.h"
#include "about/WinVersionApi.h"
#include "platform/system/CpuidProbe.h"
#include "platform/display/DisplayModes.h"
#include "platform/system/SystemQueries.h"

#include <QByteArray>
#include <algorithm>
#include <QString>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// around CWinVersionInfo.
inline void PrintTo(const CWinVersionInfo::Version& v, std::ostream* out)
{
    *out << v.majorVersion << '.' << v.minorVersion << '.' << v.buildNumber << " platform " << v.platform;
}

// Replays recorded register values. A leaf with no record answers zeros, as
// AMD parts do; a leaf marked as faulting fails. Every executed leaf is logged.
class RecordedCpuid final : public platform::CpuidProbe {
public:
    std::map<std::uint32_t, platform::CpuidRegisters> leaves;
    // Looked at before leaves, so a leaf listed in both fails.
    std::set<std::uint32_t> faulting;
    // In call order, with repeated leaves kept.
    std::vector<std::uint32_t> executed;

    bool execute(std::uint32_t leaf, platform::CpuidRegisters& registers) override
    {
        // Logged before the fault check, so an attempt on a faulting leaf counts as executed too.
        executed.push_back(leaf);
        if (faulting.count(leaf))
            return false;
        const auto found = leaves.find(leaf);
        // An unrecorded leaf clears the registers, so values from an earlier leaf cannot show
        // through.
        registers = found == leaves.end() ? platform::CpuidRegisters{} : found->second;
        return true;
    }

    bool wasExecuted(std::uint32_t leaf) const
    {
        return std::find(executed.begin(), executed.end(), leaf) != executed.end();
    }

    // Packs four characters with the first in the lowest byte, as the processor returns text:
    // "Genu" becomes 0x756E6547. It reads exactly four bytes and does not stop at a zero.
    static std::uint32_t fourChars(const char* text)
    {
        std::uint32_t value = 0;
        // Going from the last character to the first leaves the first one lowest. The cast keeps
        // characters above 0x7F from sign-extending over the higher bytes.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(text[i]);
        return value;
    }

    // Leaf 0: the highest basic leaf and the 12-character vendor string.
    void setVendor(const char* vendor, std::uint32_t highestLeaf = 1)
    {
        // The processor returns the vendor string in the order EBX, EDX, ECX, while the record
        // lists ECX before EDX; hence offset 8 comes before offset 4. The vendor needs all 12
        // characters.
        leaves[0] = {highestLeaf, fourChars(vendor), fourChars(vendor + 8), fourChars(vendor + 4)};
    }

    // Family 6, model 7, extended model 0xA and stepping 1 give 0xA0671. Nothing is masked, so a
    // family, model or stepping above 15 would spill into the neighbouring field.
    void setSignature(std::uint32_t family, std::uint32_t model, std::uint32_t extendedFamily = 0,
                      std::uint32_t extendedModel = 0, std::uint32_t stepping = 1)
    {
        leaves[1] = {extendedFamily << 20 | extendedModel << 16 | family << 8 | model << 4 | stepping, 0, 0, 0};
    }

    // Sets only the advertised limit; extended leaves without a record of their own still answer
    // zeros.
    void setHighestExtended(std::uint32_t leaf) { leaves[0x80000000] = {leaf, 0, 0, 0}; }

    void setExtendedFeatures(std::uint32_t edx) { leaves[0x80000001] = {0, 0, 0, edx}; }

    // Leaves 0x80000002 to 0x80000004 from up to 48 characters, zero-padded.
    void setBrand(std::string_view brand)
    {
        char bytes[48] = {};
        // A longer brand is cut at 48 characters, and one of exactly 48 has no terminating zero.
        std::memcpy(bytes, brand.data(), std::min<std::size_t>(brand.size(), sizeof bytes));
        for (std::uint32_t part = 0; part < 3; ++part) {
            // Part 1 starts at byte 16 and fills leaf 0x80000003. Unlike the vendor string, the
            // brand runs through the registers in plain order.
            const char* p = bytes + part * 16;
            leaves[0x80000002 + part] = {fourChars(p), fourChars(p + 4), fourChars(p + 8), fourChars(p + 12)};
        }
    }
};

// A Windows as its version queries and registry would answer.
class ScriptedWindows final : public WinVersionApi {
public:
    bool kernelModule = true;
    bool versionEx = true;
    std::uint32_t packedVersion = 0;
    // Separate from plain, so the extended and the plain version query can fail independently.
    std::optional<OsVersionRecordEx> extended;
    std::optional<OsVersionRecord> plain;
    // Keyed by the exact, case-sensitive value name; a name that is not in the map reads as a
    // missing value.
    std::map<QString, RegistryValue> productOptions;

    bool kernelModuleLoaded() override { return kernelModule; }
    bool hasGetVersionEx() override { return versionEx; }
    std::uint32_t GetVersion() override { return packedVersion; }
    bool GetVersionEx(OsVersionRecordEx& record) override
    {
        if (!extended)
            return false;
        record = *extended;
        return true;
    }
    bool GetVersionEx(OsVersionRecord& record) override
    {
        if (!plain)
            return false;
        record = *plain;
        return true;
    }
    std::optional<RegistryValue> productOption(const QString& name) override
    {
        const auto found = productOptions.find(name);
        if (found == productOptions.end())
            return std::nullopt;
        return found->second;
    }

    // A text value with its terminating zero.
    static RegistryValue text(const QByteArray& value) { return {RegistryType::String, value + '\0'}; }
    // A multi-string: each string zero-terminated, then one more zero.
    static RegistryValue strings(const std::vector<QByteArray>& values)
    {
        // "A" and "BC" become the six bytes A, 0, B, C, 0, 0; an empty list becomes a single zero.
        QByteArray data;
        for (const QByteArray& value : values)
            data += value + '\0';
        return {RegistryType::MultiString, data + '\0'};
    }
};

// Release, distribution and temporary folder have answers from the start, while the memory and
// disk queries fail until a test sets them.
class FixedSystem final : public platform::SystemQueries {
public:
    std::optional<platform::KernelRelease> release = platform::KernelRelease{6, 1, 76};
    std::optional<QString> distribution = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    std::optional<QString> temp = QStringLiteral("/tmp/");
    std::optional<platform::MemoryStatus> memory;
    std::optional<platform::DiskSpace> disk;
    // Counts failing queries as well, since it is raised before the answer is looked up.
    int memoryQueries = 0;

    bool kernelRelease(platform::KernelRelease& out) override { return answer(release, out); }
    bool distributionName(QString& out) override { return answer(distribution, out); }
    bool tempFolder(QString& out) override { return answer(temp, out); }
    bool memoryStatus(platform::MemoryStatus& out) override
    {
        ++memoryQueries;
        return answer(memory, out);
    }
    bool diskSpace(platform::DiskSpace& out) override { return answer(disk, out); }

private:
    // Leaves out untouched on failure, so a caller's earlier value stays visible to the test.
    template <typename T>
    static bool answer(const std::optional<T>& value, T& out)
    {
        if (!value)
            return false;
        out = *value;
        return true;
    }
};

// The current mode and the list are independent: nothing requires current to occur in modes, and
// both start empty.
class FixedDisplays final : public platform::DisplayModes {
public:
    std::optional<platform::DisplayMode> current;
    std::vector<platform::DisplayMode> modes;
    // Counts reads beyond the end, to see the list is not read past its stop.
    std::uint32_t highestIndexAsked = 0;

    static platform::DisplayMode make(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                      std::uint32_t frequency = 60)
    {
        using namespace platform;
        // The leading flags mark which members are filled in: depth, width, height and refresh
        // rate.
        return {DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, width, height, bits, frequency, 0};
    }

    bool currentMode(platform::DisplayMode& mode) override
    {
        if (!current)
            return false;
        mode = *current;
        return true;
    }
    bool mode(std::uint32_t index, platform::DisplayMode& mode) override
    {
        // Recorded before the bounds check, so a failing read past the end shows up too.
        highestIndexAsked = std::max(highestIndexAsked, index);
        if (index >= modes.size())
            return false;
        mode = modes[index];
        return true;
    }
    int apply(const platform::DisplayMode&) override { return platform::DISP_CHANGE_FAILED; }
    bool canDrawWindows() override { return true; }
};

// A made-up machine; the page takes ownership of the fakes, the test keeps
// pointers to adjust them before the page initialises. The display layer is
// handed over when the page asks for it, which the machine counts.
struct FakeMachine {
    // These four pointers do not own anything; each is valid only while the owner of the matching
    // fake keeps it alive.
    FixedSystem* system = nullptr;
    FixedDisplays* displays = nullptr;
    RecordedCpuid* cpuid = nullptr;
    ScriptedWindows* windows = nullptr;
    int displayRequests = 0;
    SystemInfoSources sources;

    FakeMachine()
    {
        auto ownedSystem = std::make_unique<FixedSystem>();
        auto ownedCpuid = std::make_unique<RecordedCpuid>();
        auto ownedWindows = std::make_unique<ScriptedWindows>();
        // Taken before the moves below empty the owning pointers; the objects themselves stay
        // where they are.
        system = ownedSystem.get();
        displays = m_ownedDisplays.get();
        cpuid = ownedCpuid.get();
        windows = ownedWindows.get();

        // Only the extended record is set, so the query for the plain one fails by default.
        windows->extended = OsVersionRecordEx{{5, 1, 2600, VER_PLATFORM_WIN32_NT}, 0, VER_NT_WORKSTATION};
        // A quarter of the physical memory is free, there is no swap, and 999 of 1'000 virtual
        // bytes are available, which truncates to 99 per cent.
        system->memory = platform::MemoryStatus{2'147'483'648, 536'870'912, 0, 0, 1'000, 999};
        system->disk = platform::DiskSpace{85'476'585'472, 1'073'741'824};
        displays->current = FixedDisplays::make(1280, 1024, 24);
        displays->modes = {FixedDisplays::make(1280, 1024, 24), FixedDisplays::make(1920, 1200, 32),
                           FixedDisplays::make(1024, 768, 16)};
        // Basic leaves above 1 are within the advertised limit but have no record, so they answer
        // zeros.
        cpuid->setVendor("GenuineIntel", 0x1B);
        cpuid->setSignature(6, 7, 0, 0xA);
        cpuid->setHighestExtended(0x80000008);
        cpuid->setBrand("Intel(R) Xeon(R) Processor");

        sources.system = std::move(ownedSystem);
        sources.displays = [this]() -> std::unique_ptr<platform::DisplayModes> {
            // The first call hands the displays over; a later one is still counted but gets a null
            // pointer.
            ++displayRequests;
            return std::move(m_ownedDisplays);
        };
        sources.cpuid = std::move(ownedCpuid);
        sources.version = std::move(ownedWindows);
        sources.productVersion = [] { return std::optional<QString>(QStringLiteral("1, 0, 0, 3")); };
    }
    // The displays function captures this, so a copied machine would draw on the first one's
    // displays. The machine must also outlive any use of that function.
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

private:
    std::unique_ptr<FixedDisplays> m_ownedDisplays = std::make_unique<FixedDisplays>();
};

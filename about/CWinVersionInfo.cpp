/*
 * Finds out which Windows is running and turns the answer into an edition name. Identify picks one
 * of three ways to ask, depending on which calls exist and succeed; the chosen one fills program,
 * sets underlying to the same or a corrected version and, where it can, records the product type
 * and the personal flag. EditionName compares underlying and those two fields with kEditions, so
 * it is meant to be called after Identify has returned true.
 */
#include "about/CWinVersionInfo.h"

#include "about/WinVersionApi.h"

#include <QList>

#include <array>
#include <limits>

namespace {

constexpr std::uint32_t kMaxNumber = std::numeric_limits<std::uint32_t>::max();
// The read buffer for "ProductType"; a longer value does not fit and is unreadable.
constexpr qsizetype kProductTypeBufferSize = 1024;

// An id without a case here becomes PlatformUnidentified, which no row of kEditions accepts, so
// such a system gets an empty name.
std::int32_t platformFromId(std::uint32_t platformId)
{
    switch (platformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        return CWinVersionInfo::PlatformWin9x;
    case VER_PLATFORM_WIN32_NT:
        return CWinVersionInfo::PlatformWinNT;
    case VER_PLATFORM_WIN32_CE:
        return CWinVersionInfo::PlatformWinCE;
    default:
        return CWinVersionInfo::PlatformUnidentified;
    }
}

void setNumbers(CWinVersionInfo::Version& version, const OsVersionRecord& record)
{
    version.majorVersion = record.majorVersion;
    version.minorVersion = record.minorVersion;
    // Windows 9x puts the version into the high word of the build number. 0x040A07CE becomes
    // 0x07CE, or 1998, which is the Windows 98 row; unmasked, it would land in the open-ended
    // range of Windows 98 SE.
    version.buildNumber = record.buildNumber & 0xFFFF;
}

// The text of a string value, up to its first zero.
QString registryText(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.left(end));
}

// The strings of a multi-string value; the list ends at the first empty one.
QList<QString> registryStrings(const QByteArray& data)
{
    QList<QString> strings;
    // The bytes of "Personal" followed by two zeros split into "Personal" and two empty parts, so
    // the list holds one string.
    for (const QByteArray& part : data.split('\0')) {
        if (part.isEmpty())
            break;
        strings.append(QString::fromLatin1(part));
    }
    return strings;
}

// Tells apart the three rows that share major version 5 with minor version 1 and up. Personal,
// Workstation and Server exclude one another and together cover every combination of product type
// and personal flag, so exactly one of those rows fits.
enum class EditionTest { None, Personal, Workstation, Server };

// A row of the naming table; a number matches when it lies in [low, high].
struct EditionRow {
    const char* name;
    std::int32_t platform;
    // Both ends of a range are included; equal ends ask for one exact number. Version 4.0 on the
    // 9x platform is Windows 95 at build 950, while build 1111 goes on to the OSR2 row.
    std::uint32_t majorLow, majorHigh;
    std::uint32_t minorLow, minorHigh;
    std::uint32_t buildLow, buildHigh;
    EditionTest test;
};

constexpr std::uint32_t NoMax = kMaxNumber; // a range without an upper end

// The first row that matches names the edition.
constexpr std::array<EditionRow, 16> kEditions = {{
    {"Windows CE", CWinVersionInfo::PlatformWinCE, 0, NoMax, 0, NoMax, 0, NoMax, EditionTest::None},
    {"Windows 95", CWinVersionInfo::PlatformWin9x, 4, 4, 0, 0, 950, 950, EditionTest::None},
    {"Windows 95 SP1", CWinVersionInfo::PlatformWin9x, 4, 4, 0, NoMax, 951, 1080, EditionTest::None},
    {"Windows 95 OSR2", CWinVersionInfo::PlatformWin9x, 4, 4, 0, 9, 1081, NoMax, EditionTest::None},
    {"Windows 98", CWinVersionInfo::PlatformWin9x, 4, 4, 10, 10, 1998, 1998, EditionTest::None},
    {"Windows 98 SP1", CWinVersionInfo::PlatformWin9x, 4, 4, 10, 10, 1999, 2182, EditionTest::None},
    {"Windows 98 SE", CWinVersionInfo::PlatformWin9x, 4, 4, 10, 10, 2183, NoMax, EditionTest::None},
    {"Windows Me", CWinVersionInfo::PlatformWin9x, 4, 4, 90, 90, 0, NoMax, EditionTest::None},
    {"Windows NT 3.1", CWinVersionInfo::PlatformWinNT, 3, 3, 10, 10, 0, NoMax, EditionTest::None},
    {"Windows NT 3.5", CWinVersionInfo::PlatformWinNT, 3, 3, 50, 50, 0, NoMax, EditionTest::None},
    {"Windows NT 3.51", CWinVersionInfo::PlatformWinNT, 3, 3, 51, 51, 0, NoMax, EditionTest::None},
    {"Windows NT 4", CWinVersionInfo::PlatformWinNT, 4, 4, 0, NoMax, 0, NoMax, EditionTest::None},
    {"Windows 2000", CWinVersionInfo::PlatformWinNT, 5, 5, 0, 0, 0, NoMax, EditionTest::None},
    {"Windows XP Home", CWinVersionInfo::PlatformWinNT, 5, 5, 1, NoMax, 0, NoMax, EditionTest::Personal},
    {"Windows XP Professional", CWinVersionInfo::PlatformWinNT, 5, 5, 1, NoMax, 0, NoMax, EditionTest::Workstation},
    {"Windows Server 2003", CWinVersionInfo::PlatformWinNT, 5, 5, 1, NoMax, 0, NoMax, EditionTest::Server},
}};

bool inRange(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high;
}

bool passes(EditionTest test, const CWinVersionInfo& info)
{
    switch (test) {
    case EditionTest::None:
        return true;
    case EditionTest::Personal:
        return info.personal;
    case EditionTest::Workstation:
        return info.productType == CWinVersionInfo::ProductWorkstation && !info.personal;
    case EditionTest::Server:
        // Domain controllers and ordinary servers share this edition, since the test only rules
        // out workstations and the personal flag.
        return info.productType != CWinVersionInfo::ProductWorkstation && !info.personal;
    }
    return false;
}

bool matches(const EditionRow& row, const CWinVersionInfo& info)
{
    const CWinVersionInfo::Version& version = info.underlying;
    return version.platform == row.platform && inRange(version.majorVersion, row.majorLow, row.majorHigh)
           && inRange(version.minorVersion, row.minorLow, row.minorHigh)
           && inRange(version.buildNumber, row.buildLow, row.buildHigh) && passes(row.test, info);
}

} // namespace

bool CWinVersionInfo::Identify(WinVersionApi& api)
{
    // Nothing has been written at this point, so a failure here leaves the fields as they were.
    if (!api.kernelModuleLoaded())
        return false;
    if (!api.hasGetVersionEx()) {
        identifyFromGetVersion(api);
        return true;
    }
    // The extended record comes first because it carries product type and suite mask itself. The
    // plain record lacks them, so on NT identifyFromPlain has to look in the registry.
    OsVersionRecordEx extended;
    if (api.GetVersionEx(extended)) {
        identifyFromExtended(extended);
        return true;
    }
    OsVersionRecord plain;
    if (api.GetVersionEx(plain)) {
        identifyFromPlain(api, plain);
        return true;
    }
    return false;
}

void CWinVersionInfo::identifyFromGetVersion(WinVersionApi& api)
{
    const std::uint32_t version = api.GetVersion();
    // The lowest byte is the major version and the next one the minor: 0x0A03 gives 3.10. With the
    // NT platform set below, that reaches the Windows NT 3.1 row, which accepts any build,
    // including the 0 stored here.
    program.majorVersion = version & 0xFF;
    program.minorVersion = (version >> 8) & 0xFF;
    program.buildNumber = 0;
    program.platform = PlatformWinNT;
    underlying = program;
}

void CWinVersionInfo::identifyFromExtended(const OsVersionRecordEx& record)
{
    setNumbers(program, record);
    if (record.suiteMask & VER_SUITE_PERSONAL)
        personal = true;
    switch (record.productType) {
    case VER_NT_WORKSTATION:
        productType = ProductWorkstation;
        break;
    case VER_NT_DOMAIN_CONTROLLER:
        productType = ProductDomainController;
        break;
    case VER_NT_SERVER:
        productType = ProductServer;
        break;
    // Another product type leaves the field at the value it had.
    default:
        break;
    }
    program.platform = platformFromId(record.platformId);
    // Copied last, so that underlying also receives the platform.
    underlying = program;
}

void CWinVersionInfo::identifyFromPlain(WinVersionApi& api, const OsVersionRecord& record)
{
    setNumbers(program, record);
    switch (record.platformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        program.platform = PlatformWin9x;
        // Set directly, without a registry lookup, which is done only on NT.
        productType = ProductWorkstation;
        break;
    case VER_PLATFORM_WIN32_NT:
        program.platform = PlatformWinNT;
        readProductType(api);
        readProductSuite(api);
        break;
    case VER_PLATFORM_WIN32_CE:
        program.platform = PlatformWinCE;
        productType = ProductWorkstation;
        break;
    case VER_PLATFORM_WIN32s:
        // A 32-bit program on 16-bit Windows 3.1 sees a 9x-like system.
        program.platform = PlatformWin9x;
        // The one case in which underlying differs from program. The return that follows skips the
        // common copy at the end, which would overwrite these numbers. PlatformWin3x has no row in
        // kEditions, so the edition name is empty.
        underlying = {3, 10, 0, PlatformWin3x};
        return;
    default:
        break;
    }
    underlying = program;
}

void CWinVersionInfo::readProductType(WinVersionApi& api)
{
    const std::optional<RegistryValue> value = api.productOption(QStringLiteral("ProductType"));
    if (!value || value->data.size() > kProductTypeBufferSize)
        return;
    const QString text = registryText(value->data);
    // Letter case is ignored. A text that matches none of these names leaves the product type
    // unchanged.
    if (text.compare(QLatin1String("WinNT"), Qt::CaseInsensitive) == 0)
        productType = ProductWorkstation;
    else if (text.compare(QLatin1String("SERVERNT"), Qt::CaseInsensitive) == 0)
        productType = ProductServer;
    else if (text.compare(QLatin1String("LANMANNT"), Qt::CaseInsensitive) == 0
             || text.compare(QLatin1String("LANSECNT"), Qt::CaseInsensitive) == 0)
        productType = ProductDomainController;
}

void CWinVersionInfo::readProductSuite(WinVersionApi& api)
{
    const std::optional<RegistryValue> value = api.productOption(QStringLiteral("ProductSuite"));
    // A value of another registry type is ignored, even if its text would match.
    if (!value || value->type != RegistryType::MultiString)
        return;
    for (const QString& suite : registryStrings(value->data)) {
        if (suite.compare(QLatin1String("Personal"), Qt::CaseInsensitive) == 0)
            personal = true;
    }
}

QString CWinVersionInfo::EditionName() const
{
    for (const EditionRow& row : kEditions) {
        if (matches(row, *this))
            return QString::fromLatin1(row.name);
    }
    // Reached, for example, on NT with major version 6 or higher, for which the table has no row.
    return {};
}

/*
 * Fills a two-column list with facts about the machine and copies that list as plain text. The
 * constructor only builds the widgets; OnInitDialog sets up the columns and then calls the row
 * methods, whose order is the order of the rows on screen and in the copied text. They ask
 * m_sources, directly or through a RUVAzaDuvo that lives only during OnInitDialog, and write
 * through addRow. clipboardText reads the finished list back instead of asking the machine again,
 * so the copy agrees with what is shown.
 */
#include "about/CAboutSystemInfoPage.h"

#include "about/CProcessorInfo.h"
#include "about/CWinVersionInfo.h"
#include "about/GroupThousands.h"
#include "about/PercentOf.h"
#include "about/RUVAzaDuvo.h"
#include "about/VersionText.h"
#include "toolkit/DialogUnits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Template 107, in dialog units.
constexpr int kPageWidth = 261;
constexpr int kPageHeight = 198;

QString bytesText(std::uint64_t bytes)
{
    return GroupThousands(QString::number(bytes)) + QStringLiteral(" bytes");
}

// The second percent sign in the pattern is followed by a space, not a digit, so arg() leaves it
// in the text as a plain percent sign.
QString memoryText(std::uint64_t total, std::uint64_t available)
{
    return QStringLiteral("%1 (%2% free)").arg(bytesText(total)).arg(PercentOf(available, total));
}

} // namespace

CAboutSystemInfoPage::CAboutSystemInfoPage(SystemInfoSources sources)
    : PropertyPage(QStringLiteral("System Info"), kPageWidth, kPageHeight)
    , m_sources(std::move(sources))
    , m_list(new QTreeWidget(this))
    , m_copyButton(new QPushButton(QStringLiteral("&Copy To Clipboard"), this))
{
    const DialogUnits units(font());

    m_list->setObjectName(QStringLiteral("1003"));
    m_list->setAccessibleName(QStringLiteral("System information"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    // With sorting off, and the headers neither clickable nor movable, the rows and columns stay
    // in the order in which they were added, which clipboardText walks.
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setStretchLastSection(false);
    units.place(m_list, 7, 7, 247, 166);

    m_copyButton->setObjectName(QStringLiteral("1011"));
    // Keeps the button from becoming the dialog's default button, so that Enter pressed elsewhere
    // does not copy.
    m_copyButton->setAutoDefault(false);
    units.place(m_copyButton, 7, 177, 73, 14);
    connect(m_copyButton, &QPushButton::clicked, this, [this] { OnCopyToClipboard(); });
}

bool CAboutSystemInfoPage::OnInitDialog()
{
    buildColumns();
    // Locals are destroyed in reverse order, so questions goes before the display object it was
    // built from.
    const std::unique_ptr<platform::DisplayModes> displays = m_sources.displays();
    RUVAzaDuvo questions(*m_sources.system, *displays);
    addWindowsRows();
    // Starts empty, and the row is added whatever the call leaves in it.
    QString servicePack;
    questions.GetServicePack(servicePack);
    addRow(QStringLiteral("Additional Platform Info"), servicePack);
    addFolderRows(questions);
    addDisplayRows(questions);
    addMemoryRows(questions);
    addDiskRows();
    addProcessorRow();
    addInternetExplorerRow();
    addProgramVersionRow();
    return true;
}

void CAboutSystemInfoPage::buildColumns()
{
    // The first column gets three eighths and the second the remainder, so rounding loses no
    // pixel. A width of 500 gives 500 / 8 = 62, hence 186 for the first column and 314 for the
    // second.
    const int width = m_list->contentsRect().width();
    m_list->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Value")});
    m_list->setColumnWidth(0, 3 * (width / 8));
    m_list->setColumnWidth(1, width - 3 * (width / 8));
}

void CAboutSystemInfoPage::addRow(const QString& label, const QString& value)
{
    // The list takes ownership of the new item.
    m_list->addTopLevelItem(new QTreeWidgetItem({label, value}));
}

void CAboutSystemInfoPage::addWindowsRows()
{
    CWinVersionInfo info;
    QString edition;
    // The edition stays empty when Identify fails and also when no known edition fits the version;
    // the platform row is added in both cases.
    if (info.Identify(*m_sources.version))
        edition = info.EditionName();
    addRow(QStringLiteral("Windows Platform"), edition);
    addRow(QStringLiteral("Windows Version"), QStringLiteral("%1.%2.%3")
                                                  .arg(info.underlying.majorVersion)
                                                  .arg(info.underlying.minorVersion)
                                                  .arg(info.underlying.buildNumber));
}

void CAboutSystemInfoPage::addFolderRows(RUVAzaDuvo& questions)
{
    QString windowsFolder, systemFolder, tempFolder;
    questions.GetWindowsFolder(windowsFolder);
    questions.GetSystemFolder(systemFolder);
    questions.GetTempFolder(tempFolder);
    addRow(QStringLiteral("Windows Directory"), windowsFolder);
    addRow(QStringLiteral("System Directory"), systemFolder);
    addRow(QStringLiteral("Temp Directory"), tempFolder);
}

void CAboutSystemInfoPage::addDisplayRows(RUVAzaDuvo& questions)
{
    // A display question that fails leaves its row empty rather than
    // showing numbers nobody read.
    QString resolution;
    std::uint32_t width = 0, height = 0, maxWidth = 0, maxHeight = 0;
    // The current mode is asked first, and the greatest only if that succeeds. With both known the
    // text reads, for example, 1024 x 768 (1600 x 1200 max).
    if (questions.GetCurrentResolution(width, height) && questions.GetGreatestResolution(maxWidth, maxHeight))
        resolution = QStringLiteral("%1 x %2 (%3 x %4 max)").arg(width).arg(height).arg(maxWidth).arg(maxHeight);
    addRow(QStringLiteral("Display Resolution"), resolution);

    QString depth;
    std::uint32_t bits = 0, maxBits = 0;
    // The colour counts are needed as arguments only; the row shows just the two bit depths.
    std::uint64_t colours = 0, maxColours = 0;
    if (questions.GetCurrentDepth(bits, colours) && questions.GetGreatestDepth(maxBits, maxColours))
        depth = QStringLiteral("%1 bits (%2 bits max)").arg(bits).arg(maxBits);
    addRow(QStringLiteral("Display Depth"), depth);
}

void CAboutSystemInfoPage::addMemoryRows(RUVAzaDuvo& questions)
{
    // Each count is asked afresh, as the memory status changes between them.
    const std::uint64_t totalPhysical = questions.GetTotalPhysical();
    const std::uint64_t availablePhysical = questions.GetAvailablePhysical();
    addRow(QStringLiteral("Physical RAM"), memoryText(totalPhysical, availablePhysical));
    const std::uint64_t totalPageFile = questions.GetTotalPageFile();
    const std::uint64_t availablePageFile = questions.GetAvailablePageFile();
    addRow(QStringLiteral("Page File Size"), memoryText(totalPageFile, availablePageFile));
    const std::uint64_t totalVirtual = questions.GetTotalVirtual();
    const std::uint64_t availableVirtual = questions.GetAvailableVirtual();
    addRow(QStringLiteral("Virtual Memory"), memoryText(totalVirtual, availableVirtual));
}

void CAboutSystemInfoPage::addDiskRows()
{
    // The file system of the current folder; Linux always tells what the
    // user may still write, so the user row is always there.
    QString disk, user;
    platform::DiskSpace space;
    // When the question fails, both rows are still added, with empty values.
    if (m_sources.system->diskSpace(space)) {
        disk = bytesText(space.freeBytes);
        user = bytesText(space.freeBytesForUser);
    }
    addRow(QStringLiteral("Free Disk Space"), disk);
    addRow(QStringLiteral("Free Disk Space (User)"), user);
}

void CAboutSystemInfoPage::addProcessorRow()
{
    // The constructor does all the probing. If the processor does not answer its first query, the
    // name is empty and the row shows only its label.
    const CProcessorInfo processor(*m_sources.cpuid);
    addRow(QStringLiteral("Processor"), processor.displayName());
}

void CAboutSystemInfoPage::addInternetExplorerRow()
{
    QString value;
    std::uint32_t major = 0, minor = 0, build = 0;
    // Only S_OK fills the value; a different success code is treated like a failure and leaves it
    // empty.
    if (m_sources.internetExplorerVersion(&major, &minor, &build) == S_OK)
        value = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build);
    addRow(QStringLiteral("Internet Explorer Version"), value);
}

void CAboutSystemInfoPage::addProgramVersionRow()
{
    const std::optional<QString> version = m_sources.productVersion();
    // Without a version this row is left out altogether, unlike the other rows, which stay with an
    // empty value. The number of rows can therefore vary.
    if (!version)
        return;
    addRow(QStringLiteral("Lumora Version"), DottedVersion(*version));
}

// Writes a heading and then one line per row, ended by CR LF. A row labelled Temp Directory with
// the value /tmp becomes "Temp Directory: /tmp"; a row with an empty value still gives its label
// and the colon.
QString CAboutSystemInfoPage::clipboardText() const
{
    QString text = QStringLiteral("SYSTEM INFORMATION\r\n==================\r\n");
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        text += item->text(0) + QStringLiteral(": ") + item->text(1) + QStringLiteral("\r\n");
    }
    return text;
}

void CAboutSystemInfoPage::OnCopyToClipboard()
{
    QGuiApplication::clipboard()->setText(clipboardText());
}

#include "display/ChangeResolutionDialog.h"

#include "display/ChangeResolutionIcon.h"
#include "toolkit/DialogControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

using platform::DisplayMode;

namespace {

constexpr int currentFieldsId = 1043;   // 1043..1046: width, height, depth, refresh
constexpr int suggestedFieldsId = 1047; // 1047..1050
constexpr int modeListId = 1051;
constexpr int depthSentenceId = 1052;

// The old list printed the unsigned fields with %d; so do we.
int asInt(std::uint32_t value) { return static_cast<int>(value); }

QString pixelsText(std::uint32_t pixels) { return QString::asprintf("%d pixels", asInt(pixels)); }
QString depthText(std::uint32_t bits) { return QString::asprintf("%d-bit", asInt(bits)); }
QString refreshText(std::uint32_t hertz) { return QString::asprintf("%d Hertz", asInt(hertz)); }

// The rate takes three places so that 60 sorts before 100.
QString itemText(const DisplayMode& mode)
{
    return QString::asprintf("%d x %d, %d-bit %3d Hertz", asInt(mode.width), asInt(mode.height),
                             asInt(mode.bitsPerPixel), asInt(mode.frequency));
}

bool isOffered(const DisplayMode& mode, const DisplayMode& current)
{
    return mode.width == current.width && mode.height == current.height && mode.bitsPerPixel > 8;
}

// The deepest mode wins; at equal depth a faster rate wins as long as it does
// not pass the rate the display runs at now.
bool replacesSuggestion(const DisplayMode& mode, const DisplayMode& suggestion, std::uint32_t currentRefresh)
{
    if (mode.bitsPerPixel != suggestion.bitsPerPixel)
        return mode.bitsPerPixel > suggestion.bitsPerPixel;
    return mode.frequency > suggestion.frequency && mode.frequency <= currentRefresh;
}

// A combo box keeps items where they are put: find the place that keeps the
// list in case-insensitive text order, after any equal texts, so equal
// items stay in the order they were met.
int sortedPosition(const QComboBox& list, const QString& text)
{
    int low = 0;
    int high = list.count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (QString::compare(list.itemText(middle), text, Qt::CaseInsensitive) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

CChangeResolutionDialog::CChangeResolutionDialog(platform::DisplayModes& modes, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
    , m_modes(modes)
    , m_units(font())
{
    setWindowTitle(QStringLiteral("Lumora 2003"));
    setFixedSize(m_units.size(247, 145));
    buildControls();
    ShowFocusFromStart(this);
}

void CChangeResolutionDialog::buildControls()
{
    // Group boxes first, so the texts placed over them stay on top.
    m_units.place(new QGroupBox(QStringLiteral("Current Resolution"), this), 34, 31, 99, 63);
    m_units.place(new QGroupBox(QStringLiteral("Suggested Resolution"), this), 141, 31, 99, 63);
    addButtons();
    addIcon();
    AddStaticText(this, m_units, depthSentenceId, QString(), {34, 7, 206, 21}); // filled in with the depth
    addModeFields(43, 76, currentFieldsId);
    addModeFields(151, 184, suggestedFieldsId);
    addModeList();

    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_modeList);
}

void CChangeResolutionDialog::addButtons()
{
    m_ok = new QPushButton(QStringLiteral("Change &Resolution"), this);
    m_ok->setObjectName(ControlName(1));
    m_ok->setDefault(true);
    m_units.place(m_ok, 99, 124, 83, 14);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(ControlName(2));
    m_units.place(m_cancel, 190, 124, 50, 14);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CChangeResolutionDialog::addIcon()
{
    QLabel* icon = AddIconControl(this, m_units, 0, {7, 7, 20, 20});
    icon->setAccessibleName(QStringLiteral("Display settings icon"));
    SetIcon(icon, ChangeResolutionIcon());
}

void CChangeResolutionDialog::addModeList()
{
    QLabel* caption = AddStaticText(this, m_units, 0, QStringLiteral("&New Video Mode:"), {34, 105, 58, 8});
    m_modeList = new QComboBox(this);
    m_modeList->setObjectName(ControlName(modeListId));
    caption->setBuddy(m_modeList);
    // The template's height includes the dropped list: as many items as fit below the box.
    const QRect listRect = m_units.rect(95, 104, 145, 142);
    const int boxHeight = m_modeList->sizeHint().height();
    m_modeList->setGeometry(listRect.x(), listRect.y(), listRect.width(), boxHeight);
    m_modeList->setMaxVisibleItems(std::max(1, (listRect.height() - boxHeight) / fontMetrics().height()));
}

void CChangeResolutionDialog::addModeFields(int captionLeft, int valueLeft, int firstId)
{
    struct Row {
        const char* caption;
        int captionWidth;
        int top;
    };
    static constexpr Row rows[] = {{"Width: ", 24, 44}, {"Height:", 24, 55}, {"Depth:", 22, 66}, {"Refresh:", 28, 77}};
    int id = firstId;
    for (const Row& row : rows) {
        AddStaticText(this, m_units, 0, QString::fromLatin1(row.caption), {captionLeft, row.top, row.captionWidth, 8});
        AddStaticText(this, m_units, id++, QString(), {valueLeft, row.top, 46, 8});
    }
}

void CChangeResolutionDialog::setField(int id, const QString& text)
{
    findChild<QLabel*>(ControlName(id), Qt::FindDirectChildrenOnly)->setText(text);
}

void CChangeResolutionDialog::showMode(int firstId, const DisplayMode& mode)
{
    setField(firstId, pixelsText(mode.width));
    setField(firstId + 1, pixelsText(mode.height));
    setField(firstId + 2, depthText(mode.bitsPerPixel));
    setField(firstId + 3, refreshText(mode.frequency));
}

int CChangeResolutionDialog::DoModal()
{
    OnInitDialog();
    return exec();
}

void CChangeResolutionDialog::OnInitDialog()
{
    DisplayMode current;
    m_modes.currentMode(current);
    showMode(currentFieldsId, current);

    const DisplayMode suggestion = listModes(current);
    showMode(suggestedFieldsId, suggestion);
    setField(depthSentenceId, DepthSentence(current.bitsPerPixel));
    selectItem(suggestion);

    // With nothing listed OK has no record to apply; the user can only cancel.
    m_ok->setEnabled(m_modeList->count() > 0);
    // The first tab stop takes the focus, as the old dialogs did.
    (m_ok->isEnabled() ? m_ok : m_cancel)->setFocus();
}

// Lists the offered modes and answers the suggested one (all zeros if none).
DisplayMode CChangeResolutionDialog::listModes(const DisplayMode& current)
{
    DisplayMode suggestion;
    DisplayMode mode;
    for (std::uint32_t index = 0; m_modes.mode(index, mode); ++index) {
        if (!isOffered(mode, current))
            continue;
        addModeItem(mode);
        if (replacesSuggestion(mode, suggestion, current.frequency))
            suggestion = mode;
    }
    return suggestion;
}

void CChangeResolutionDialog::addModeItem(const DisplayMode& mode)
{
    const QString text = itemText(mode);
    m_modeList->insertItem(sortedPosition(*m_modeList, text), text, QVariant::fromValue(mode));
}

// The first item whose text begins with the suggestion's, searching from the
// top without regard to case; else the first item.
void CChangeResolutionDialog::selectItem(const DisplayMode& suggestion)
{
    const int found = m_modeList->findText(itemText(suggestion), Qt::MatchStartsWith);
    m_modeList->setCurrentIndex(found >= 0 ? found : 0);
}

QString CChangeResolutionDialog::DepthSentence(std::uint32_t bitsPerPixel)
{
    return QString::asprintf("Your computer is currently running in %d-bit color mode. "
                             "For proper operation more than 256 colors are required.",
                             asInt(bitsPerPixel));
}

DisplayMode CChangeResolutionDialog::itemMode(int index) const
{
    return m_modeList->itemData(index).value<DisplayMode>();
}

void CChangeResolutionDialog::accept()
{
    const int selected = m_modeList->currentIndex();
    if (selected < 0)
        return;
    m_chosenMode = itemMode(selected);
    QDialog::accept();
}

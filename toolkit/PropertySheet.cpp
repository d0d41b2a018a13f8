/*
 * Builds a modal tabbed dialog whose pages run their OnInitDialog when first seen. Both a tab
 * change and the sheet's show event lead to initializeCurrentPage, and the page's own flag stops a
 * second run. A page the user never opens stays uninitialised, so code that reads the pages after
 * OK must allow for that.
 */
#include "toolkit/PropertySheet.h"

#include "toolkit/DialogControls.h"
#include "toolkit/DialogUnits.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

PropertyPage::PropertyPage(const QString& caption, int widthUnits, int heightUnits)
    : m_caption(caption)
{
    setAccessibleName(caption);
    // Converted with the font the page has at construction; a later font change does not resize
    // it.
    setFixedSize(DialogUnits(font()).size(widthUnits, heightUnits));
}

void PropertyPage::initializeOnce()
{
    if (m_initialized)
        return;
    // Set before the call, so a nested initializeOnce from within OnInitDialog returns at once.
    m_initialized = true;
    OnInitDialog();
}

PropertySheet::PropertySheet(const QString& caption, QWidget* owner)
    : QDialog(owner)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    setModal(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { initializeCurrentPage(); });
    addPageKeys();
    ShowFocusFromStart(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // The sheet keeps to the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PropertySheet::addPageKeys()
{
    // Shortcuts come before the focused control, which might otherwise take
    // the keys itself (a list scrolls on Ctrl+PageDown) or ignore them.
    const struct {
        QKeySequence keys;
        int step;
    } pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), +1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), +1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [keys, step] : pageKeys) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { stepPage(step); });
    }
}

void PropertySheet::stepPage(int step)
{
    const int count = m_tabs->count();
    if (count == 0)
        return;
    // Adding count keeps the dividend from going negative: with 3 pages, step -1 from page 0 gives
    // (0 - 1 + 3) % 3 = 2.
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
    m_tabs->tabBar()->setFocus(Qt::TabFocusReason);
}

void PropertySheet::AddPage(PropertyPage* page)
{
    m_pages.push_back(page);
    // The tab widget takes ownership; m_pages holds plain pointers to the same pages.
    m_tabs->addTab(page, page->caption());
}

int PropertySheet::DoModal()
{
    m_tabs->setCurrentIndex(0);
    return exec();
}

void PropertySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    initializeCurrentPage();
}

void PropertySheet::initializeCurrentPage()
{
    // Adding the first page already changes the current tab while the sheet is hidden; this check
    // leaves its initialisation to showEvent.
    if (!isVisible())
        return;
    if (auto* page = qobject_cast<PropertyPage*>(m_tabs->currentWidget()))
        page->initializeOnce();
}

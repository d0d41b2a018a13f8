#include "toolkit/PropertySheet.h"

#include "toolkit/DialogUnits.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

PropertyPage::PropertyPage(const QString& caption, int widthUnits, int heightUnits)
    : m_caption(caption)
{
    setFixedSize(DialogUnits(font()).size(widthUnits, heightUnits));
}

void PropertyPage::initializeOnce()
{
    if (m_initialized)
        return;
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PropertySheet::AddPage(PropertyPage* page)
{
    m_pages.push_back(page);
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
    if (!isVisible())
        return;
    if (auto* page = qobject_cast<PropertyPage*>(m_tabs->currentWidget()))
        page->initializeOnce();
}

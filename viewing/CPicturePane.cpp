#include "viewing/CPicturePane.h"

#include <QPainter>
#include <QPaintEvent>

CPicturePane::CPicturePane(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_commands.onUpdate(ID_FILE_CLOSE, [this](CCmdUI& ui) { ui.Enable(!currentPath.isEmpty()); });
}

void CPicturePane::ClosePicture()
{
    folderList.clear();
    currentPosition = 0;
    currentPath.clear();
}

void CPicturePane::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
}

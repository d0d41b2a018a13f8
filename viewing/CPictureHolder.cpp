#include "viewing/CPictureHolder.h"

CPictureHolder::CPictureHolder()
{
    // The static edge: one sunken pixel all round.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    m_image.SetNeighbourCache(&m_neighbours);
}

bool CPictureHolder::Create(QWidget* parent, int id)
{
    if (parent != parentWidget())
        setParent(parent);
    setObjectName(QString::number(id));
    m_created = true;
    show();
    if (m_view.Create(this, ViewId))
        m_view.setGeometry(contentsRect());
    return true;
}

bool CPictureHolder::LoadPictureFile(const QString& path)
{
    m_image.Load(path, 0);
    m_view.SetPicture(&m_image);
    return true;
}

void CPictureHolder::UnloadPicture()
{
    m_neighbours.keepLeft(m_image.Release());
    m_view.ClearPicture();
}

void CPictureHolder::DecodeAhead(const QString& path)
{
    m_neighbours.decodeAhead(path);
}

void CPictureHolder::DropDecodedAhead()
{
    m_neighbours.clear();
}

void CPictureHolder::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    if (m_view.IsCreated())
        m_view.setGeometry(contentsRect());
}

/*
 * Keeps one stop flag pointer per thread; each scope saves the pointer it replaces, so ending a
 * nested scope restores the outer flag.
 */
#include "imaging/DecodeStop.h"

namespace imaging {

namespace {

thread_local const StopFlag* t_flag = nullptr;

} // namespace

DecodeStopScope::DecodeStopScope(const StopFlag& flag)
    : m_previous(t_flag)
{
    t_flag = &flag;
}

DecodeStopScope::~DecodeStopScope()
{
    t_flag = m_previous;
}

bool decodeStopRequested()
{
    return stopRaised(t_flag);
}

const StopFlag* decodeStopFlag()
{
    return t_flag;
}

} // namespace imaging

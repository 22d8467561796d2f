/*
 * Maps 1-based indexes onto the zero-based list, within its bounds.
 */
#include "playback/imagelist.h"

QIcon ImageList::picture(int index) const
{
    return index >= 1 && index <= count() ? m_pictures.at(index - 1) : QIcon();
}

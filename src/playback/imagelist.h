#pragma once

#include <QIcon>
#include <QList>

// An image list: pictures addressed by a 1-based index.
class ImageList
{
public:
    void add(const QIcon &picture) { m_pictures.append(picture); }
    [[nodiscard]] int count() const { return int(m_pictures.size()); }
    // Picture `index` (1-based), or a null icon outside the list.
    [[nodiscard]] QIcon picture(int index) const;

    // Index of the two faces of the play/stop button.
    static constexpr int Play = 1;
    static constexpr int Stop = 2;

private:
    QList<QIcon> m_pictures;
};

#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace kestra::pm {

class PresentationSpace;

// A horizontal read-only slider: the shaft at the bottom, the primary scale above it, home
// at the left. With SLS_OWNERDRAW its owner may draw each part through WM_DRAWITEM; a part
// the owner leaves (answer FALSE) the slider draws itself. The user cannot move the arm.
class Slider : public QWidget, public Window {
public:
    Slider(const DLGTITEM& item, QWidget* parent, HWND owner);

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    QWidget* widget() override { return this; }

    int increments() const { return static_cast<int>(ticks_.size()); }
    int armPosition() const { return arm_; }
    int shaftBreadth() const { return breadth_; }
    int tickSize(int tick) const { return ticks_.at(static_cast<std::size_t>(tick)).length; }
    QString scaleText(int tick) const { return ticks_.at(static_cast<std::size_t>(tick)).text; }
    // Pixel column of a scale position, in widget coordinates.
    int tickX(int tick) const;
    // The parts, in widget coordinates.
    QRect shaftRect() const;
    QRect armRect() const;
    QRect ribbonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tick {
        int length = 0;
        QString text;
    };

    int armWidth() const;
    int armHeight() const;
    int margin() const;
    bool drawnByOwner(LONG part, const QRect& area, PresentationSpace& space);
    void drawScale(QPainter& painter);

    HWND owner_;
    bool ownerDraw_;
    std::vector<Tick> ticks_;
    int arm_ = 0;
    int breadth_ = 10;
};

} // namespace kestra::pm

/*
 * Describes the layer's own widgets to assistive technology through Qt. Once installed,
 * layerControl is asked by Qt for an object's interface: a ListBox is passed on to listAccessible,
 * and a Slider gets a GaugeAccessible, which stores no value but reads the arm's place from the
 * widget at each question. WinSetSpokenName stands apart from this and sets the accessible name of
 * the widget behind a handle.
 */
#include "platform/pm/Accessible.h"

#include "platform/pm/ListBox.h"
#include "platform/pm/PmAdditions.h"
#include "platform/pm/SaidLines.h"
#include "platform/pm/Slider.h"
#include "platform/pm/WidgetHandles.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QWidget>

namespace kestra::pm {
namespace {

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(Slider* slider)
        : QAccessibleWidget(slider, QAccessible::ProgressBar)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the value interface lies at its own address, and
        // Qt uses the void pointer as exactly that type.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.readOnly = true;
        return shown;
    }

    // The arm's place as a share of the scale, which for a scale of 101 places is the place.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Value) {
            return QAccessibleWidget::text(kind);
        }
        // The last place is one less than the count, and at least 1 so that a scale of one place
        // does not divide by zero. With 51 places, an arm at 25 gives 25 * 100 / 50, so "50%".
        const int last = std::max(1, slider().increments() - 1);
        return QStringLiteral("%1%").arg(slider().armPosition() * 100 / last);
    }

    QVariant currentValue() const override { return slider().armPosition(); }
    void setCurrentValue(const QVariant&) override {} // read-only
    QVariant maximumValue() const override { return slider().increments() - 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // The cast holds because the constructor accepts nothing but a Slider.
    const Slider& slider() const { return *static_cast<const Slider*>(widget()); }
};

QAccessibleInterface* layerControl(const QString&, QObject* object)
{
    if (auto* list = dynamic_cast<ListBox*>(object)) {
        return listAccessible(list);
    }
    auto* slider = dynamic_cast<Slider*>(object);
    // nullptr tells Qt that this factory does not know the object, so it goes on to its other
    // factories.
    return slider == nullptr ? nullptr : new GaugeAccessible(slider);
}

} // namespace

void installAccessibleControls()
{
    // The initializer of a local static runs once, even when threads arrive together, so the
    // factory is not registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(layerControl);
        return true;
    }();
    static_cast<void>(installed);
}

BOOL WinSetSpokenName(HWND window, PCSZ name)
{
    QWidget* shown = widgetFromHandle(window);
    if (shown == nullptr) {
        return FALSE;
    }
    // Only a name that changes is announced as changed.
    const QString said = textFromPm(name);
    if (shown->accessibleName() != said) {
        shown->setAccessibleName(said);
    }
    return TRUE;
}

} // namespace kestra::pm

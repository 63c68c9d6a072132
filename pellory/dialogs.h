// The standard set-up and handling of windows, dialogs, layouts and combo boxes.
#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace pellory {

// The product name of titles: "Backup" until the branding replaces it at start-up.
QString productName();
void setProductName(const QString& name);

// Shows a top-level widget normal, above the others, active.
void bringToFront(QWidget* widget);
// The title, or the product name when it is empty.
QString titleOrProductName(const QString& title);
void setDialogTitle(QWidget* widget, const QString& title);
// No context-help button, the title through setDialogTitle, and a size grip on request
// (dialogs only). Every dialog calls one of the two once its widgets stand.
void prepareDialogWithGrip(QWidget* dialog, bool sizeGrip);
void prepareDialog(QWidget* dialog);
// The dark tool bars' hover frame, for the styles whose own hover does not show on them.
void applyToolButtonHoverStyle(QWidget* widget);
// Deletes every item of the widget's layout and the widgets they hold, nested layouts
// included.
void clearLayout(QWidget* widget);
// Greys an entry out so that it cannot be chosen (standard item models only).
void disableComboItem(QComboBox* combo, int index);
// Whether the first entry (a placeholder such as "Choose...") can be chosen.
void setPlaceholderEnabled(QComboBox* combo, bool enabled);

}  // namespace pellory

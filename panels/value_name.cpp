#include "value_name.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "caption_name.h"
#include "data_label.h"

namespace korvato {
namespace {

const char kCaptionProperty[] = "korvatoValueCaption";

class ValueLabelAccessible : public QAccessibleWidget {
 public:
  explicit ValueLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(object());
    const QString caption = label->property(kCaptionProperty).toString();
    if (t == QAccessible::Name) {
      // A data label shows its text cut to its width; the reader gets it whole.
      const auto* data = qobject_cast<const DataLabel*>(label);
      const QString value = (data ? data->dataText().left(kDataLabelToolTipChars) : label->text()).simplified();
      return value.isEmpty() ? caption : caption + QLatin1Char(' ') + value;
    }
    if (t == QAccessible::Description) return caption;
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* ValueLabelFactory(const QString& key, QObject* object) {
  if (key != QLatin1String("QLabel") || !object->property(kCaptionProperty).isValid()) return nullptr;
  return new ValueLabelAccessible(static_cast<QLabel*>(object));
}

}  // namespace

void NameByValue(QLabel* label, const QString& caption) {
  static const bool installed = (QAccessible::installFactory(ValueLabelFactory), true);
  (void)installed;
  label->setProperty(kCaptionProperty, CaptionName(caption).simplified());
  // Setting the label's text has made Qt build and keep its plain interface
  // already: it goes, so that the next look-up builds ours.
  QAccessibleInterface* old = QAccessible::queryAccessibleInterface(label);
  if (old && !dynamic_cast<ValueLabelAccessible*>(old))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
  // An accessible name set on the label would hide the value.
  label->setAccessibleName(QString());
}

}  // namespace korvato

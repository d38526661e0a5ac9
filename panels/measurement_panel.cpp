/*
 * Shows analog readings as pairs of labels and rewrites their texts when the link reports new
 * measurements or raw values. The constructor creates the labels under fixed object names, then
 * looks them up by name into arrays indexed like the value tables. After that an update is a plain
 * loop over an index, and minimumSizeHint() reserves the width in advance.
 */
#include "measurement_panel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "comm/link_events.h"
#include "value_name.h"

namespace korvato {
namespace {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& style) {
  auto* l = new QLabel(QStringLiteral("100"), parent);  // design text until the first reply
  l->setObjectName(name);
  l->setStyleSheet(style);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

MeasurementPanel::MeasurementPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PanelMeasurements"));
  setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(this);
  v->setSpacing(0);
  v->setContentsMargins(4, 2, 4, 2);
  // The object names must equal what ReadingLabel() and RawLabel() return, since the lookup at the
  // end of the constructor goes by them.
  const struct {
    const char* caption;
    const char* value;
    const char* raw;
  } rows[] = {
      {QT_TR_NOOP("CH1电压"), "LabelCH1_Volt", "LabelCH1_Adc"},
      {QT_TR_NOOP("CH2电压"), "LabelCH2_Volt", "LabelCH2_Adc"},
      {QT_TR_NOOP("负载电压"), "LabelLoad_Volt", "LabelLoad_Volt_Adc"},
      {QT_TR_NOOP("负载电流"), "LabelLoad_Curr", "LabelLoad_Curr_Adc"},
      {QT_TR_NOOP("TVCC电压"), "LabelTVCC_Volt", "LabelTVCC_Volt_Adc"},
      {QT_TR_NOOP("TVCC电流"), "LabelTVCC_Curr", "LabelTVCC_Curr_Adc"},
      {QT_TR_NOOP("电阻档"), "LabelNTC_Res", "LabelNTC_Adc"},
  };
  const QString big = QStringLiteral("color: red; font-size: 13pt;");
  const QString small = QStringLiteral("color: gray;");
  for (const auto& r : rows) {
    // QT_TR_NOOP only marks the caption for translation; the translation happens here.
    const QString caption = tr(r.caption);
    v->addWidget(new QLabel(caption, this));
    values_ << MakeLabel(this, QString::fromLatin1(r.value), big);
    NameByValue(values_.back(), caption);
    v->addWidget(values_.back());
    QLabel* raw = MakeLabel(this, QString::fromLatin1(r.raw), small);
    NameByValue(raw, tr("%1 原始值").arg(caption));
    v->addWidget(raw);
    // The resistance row gets a third label. It is not added to values_, so minimumSizeHint() does
    // not measure it.
    if (QLatin1String(r.value) == QLatin1String("LabelNTC_Res")) {
      QLabel* temperature =
          MakeLabel(this, QStringLiteral("LabelNTC_Temp"), QStringLiteral("color: blue; font-size: 12pt;"));
      NameByValue(temperature, tr("温度"));
      v->addWidget(temperature);
    }
  }
  v->addStretch(1);
  // Has to follow the loop that creates the labels. findChild() gives null for a name that does
  // not exist, and the update methods skip such entries.
  for (int i = 0; i < kShownReadings; ++i) readings_[i] = findChild<QLabel*>(QString::fromLatin1(ReadingLabel(i)));
  for (int i = 0; i < kShownRawValues; ++i) raw_[i] = findChild<QLabel*>(QString::fromLatin1(RawLabel(i)));
}

void MeasurementPanel::SetLink(const LinkEvents* events) {
  Subscribe(events, this, &MeasurementPanel::ShowMeasurements);
  Subscribe(events, this, &MeasurementPanel::ShowRawAdc);
}

void MeasurementPanel::ShowMeasurements(const Measurements& m) {
  // One index picks the label, the member pointer and the format, so their tables must keep the
  // same order.
  for (int i = 0; i < kShownReadings; ++i)
    if (readings_[i]) readings_[i]->setText(ReadingText(i, m.*kShownReading[i]));
}

void MeasurementPanel::ShowRawAdc(const RawAdc& r) {
  for (int i = 0; i < kShownRawValues; ++i)
    if (raw_[i]) raw_[i]->setText(RawText(r.*kShownRaw[i]));
}

QSize MeasurementPanel::minimumSizeHint() const {
  // The widest number of eight characters ("%8.3f" of 1000 or more) and the
  // longest unit.
  const QString widest = QStringLiteral("0000.000KΩ");
  int text = 0;
  for (const QLabel* l : values_) {
    // Before polishing, fontMetrics() could still describe the default font and give the wrong
    // width.
    l->ensurePolished();  // the style sheet's font size
    // Measured as the label measures its own text.
    const QRect r = l->fontMetrics().boundingRect(0, 0, 2000, 2000, int(l->alignment()), widest);
    text = std::max(text, r.width() + l->contentsMargins().left() + l->contentsMargins().right());
  }
  const QMargins m = contentsMargins() + layout()->contentsMargins();
  const QSize own = QFrame::minimumSizeHint();
  // The height stays the frame's own. With layout margins of 4 pixels each side, a 90 pixel text
  // needs a width of at least 98.
  return {std::max(own.width(), text + m.left() + m.right()), own.height()};
}

}  // namespace korvato

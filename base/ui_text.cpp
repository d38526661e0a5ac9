/*
 * Translates once, at construction; each Arg then replaces the lowest-numbered marker left, so the
 * order of calls decides which value goes where.
 */
#include "ui_text.h"

#include <QCoreApplication>

namespace korvato {

UiText::UiText(const char* context, const char* source)
    : text_(QCoreApplication::translate(context, source).toStdString()) {}

UiText& UiText::Arg(const std::string& utf8) {
  text_ = QString::fromStdString(text_).arg(QString::fromStdString(utf8)).toStdString();
  return *this;
}

UiText& UiText::Arg(int64_t n) {
  text_ = QString::fromStdString(text_).arg(n).toStdString();
  return *this;
}

}  // namespace korvato

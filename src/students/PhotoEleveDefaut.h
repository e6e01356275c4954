#pragma once
#include <QImage>

class QLabel;

// The picture a student screen shows while a student has no photo: the main
// window's default photo, which the window hands over when it is built (this
// folder cannot reach it).
namespace studentphoto {

void setPlaceholder(const QImage &image);
QImage placeholder();

// Shows the placeholder in the label, scaled to it; the word "Photo" while
// no placeholder has been handed over.
void showPlaceholder(QLabel *label);

} // namespace studentphoto

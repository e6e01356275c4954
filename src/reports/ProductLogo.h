#pragma once
#include <QImage>

// The application's own logo, drawn at run time (no picture file needed): the
// main window shows it and documents print it where the school has set no
// logo of its own.
QImage productLogoImage(int size);

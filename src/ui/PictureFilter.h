#pragma once
#include <QString>

// The filter of the picture chooser: "Tous" over every picture type the
// screens name, then one entry per type.
QString pictureFileFilter();

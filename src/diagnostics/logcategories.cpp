#include "diagnostics/logcategories.h"

// Warnings and worse are on; what explains a decision is debug, off unless asked for.
Q_LOGGING_CATEGORY(loaderLog, "sorvane.loader", QtInfoMsg)
Q_LOGGING_CATEGORY(readingLog, "sorvane.reading", QtInfoMsg)
Q_LOGGING_CATEGORY(exportLog, "sorvane.export", QtInfoMsg)
Q_LOGGING_CATEGORY(detectionLog, "sorvane.detection", QtInfoMsg)

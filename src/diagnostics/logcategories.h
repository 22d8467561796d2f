#pragma once

#include <QLoggingCategory>

// What the program can tell a maintainer, by subsystem; off by default, and turned on with
// QT_LOGGING_RULES="sorvane.*=true" (or one of them: "sorvane.loader.debug=true").
Q_DECLARE_LOGGING_CATEGORY(loaderLog) // sorvane.loader: which check took or refused a file, and why
Q_DECLARE_LOGGING_CATEGORY(readingLog) // sorvane.reading: searches, read-ahead, cancellations
Q_DECLARE_LOGGING_CATEGORY(exportLog) // sorvane.export: the files written, or why not
Q_DECLARE_LOGGING_CATEGORY(detectionLog) // sorvane.detection: what a grid guess weighed

#pragma once
// Files the learner names (chapters, embedded files, templates, layouts,
// settings) may be anything the file system holds: a FIFO or a device would
// block a reader for ever. Every reader of such a file asks this first.
#include <QString>

// True when `path` is a regular file (a symbolic link to one counts) or does
// not exist, so that opening it reports its own error. False, with `error`
// set to "'<path>' is not a regular file, so it cannot be read.", otherwise.
bool checkRegularFile(const QString &path, QString *error = nullptr);

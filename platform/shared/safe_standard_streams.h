// The standard streams of a command-line run, made safe against the state they were handed
// over in: closed, a pipe that nobody reads, a full disk.
#pragma once

namespace tavik::platform {

// A standard descriptor that is closed is opened on /dev/null: reading it gives the end of the
// input, writing to it is discarded, and no file opened later takes its number and receives
// what was meant for it.
void OpenClosedStandardDescriptors();

// A write to a pipe whose reader has gone fails instead of killing the process, so the run
// ends as it would have, with its own exit code.
void IgnoreBrokenPipes();

// Standard output written byte for byte: no CR put before each LF, as Windows' text mode
// would. Nothing to do elsewhere.
void BinaryStandardOutput();

// At the end of the run: one line on standard error when something written to standard
// output did not get there.
void ReportLostOutput(const char* program);

}  // namespace tavik::platform

// The output file, replaced whole: the new text is written to a temporary
// file beside the file it replaces and renamed over it only once every byte
// is written, flushed and closed. A failed or interrupted run removes its
// temporary file and leaves the output as it was.
#pragma once

#include <cstdio>
#include <string>

/// An output in the making.
struct OutputFile {
  std::FILE* fp = nullptr;  ///< where the text goes
  std::string target;       ///< the file replaced: the name, links followed
  std::string temp;         ///< the temporary file, while there is one
  bool direct = false;      ///< written in place: a device, a FIFO, or no room beside it
  bool standard = false;    ///< standard output
};

/// Opens the output `name`: a temporary file beside the file it names
/// (through symbolic links), or the file itself when it exists and is no
/// regular file, or when no temporary file can be made beside it. Returns
/// false when it cannot be opened; nothing is then left behind.
bool openoutput(OutputFile& out, const std::string& name);

/// Makes standard output the output, in binary mode.
void openstandardoutput(OutputFile& out);

/// Closes the output and puts it in place, with the permission bits of the
/// file it replaces. Returns false when that fails; the output name then
/// holds what it held before, and abandonoutput removes what was made.
bool commitoutput(OutputFile& out);

/// Closes the output and removes what the run made of it. Returns false
/// when that cannot be removed; `out.temp` or `out.target` then names it.
bool abandonoutput(OutputFile& out);

/// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary file
/// before they end the run, and a file-size limit a failed write. A SIGPIPE
/// that comes while no temporary file exists only fails the write.
void catchinterruptions();

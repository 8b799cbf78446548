/*
 * Compares the script made with the file's own bytes for as long as they agree, and starts an
 * output at the first piece that differs. The agreed part is then written from the file's bytes,
 * and later pieces follow it directly. finish comes last: it commits the output or gives it up,
 * and reports the failure that stopped the run of pieces.
 */
#include "replacement.h"

#include <cerrno>
#include <cstring>

#include "escape.h"

void discard(Console& con, Files& files) {
  std::string left;
  if (!files.abandonoutput(left))
    tell(con, "traksort: %s: cannot remove the incomplete output\n", escaped(left).c_str());
}

FileError finishoutput(Console& con, Files& files, DosWriter& out, bool tostdout) {
  // A failed flush without an error number becomes EIO, since callers read 0 as success.
  if (!flushtext(out)) return FileError{out.error() != 0 ? out.error() : EIO};
  if (!files.commitoutput()) {
    FileError error = files.error();
    if (error.error == 0) error.error = EIO;
    return error;
  }
  if (tostdout && con.stdoutclosed) return FileError{EBADF};
  return FileError{};
}

bool Replacement::take(const char* bytes, std::size_t len) {
  if (failed_) return false;
  if (!out_) {
    // With 10 bytes in the file and 8 agreed, a piece of 3 fails the length test, so memcmp stays
    // within the file's bytes.
    if (len <= before_.size() - agreed_ && std::memcmp(before_.data() + agreed_, bytes, len) == 0) {
      agreed_ += len;
      return true;
    }
    if (!open()) return false;
  }
  return put(bytes, len);
}

bool Replacement::finish(Console& con) {
  // A script that only stops short shows no difference in take: with 8 of 10 bytes agreed, the
  // output is opened here and gets those 8.
  if (!failed_ && !out_ && changed() && open()) put(nullptr, 0);
  if (!failed_ && out_) {
    const FileError error = finishoutput(con, files_, *out_, false);
    if (error.error != 0) fail(name_, error);
  }
  if (!failed_) return true;
  // Goes by opened_, not out_: a refused backup leaves an open output without a writer.
  if (opened_) discard(con, files_);
  if (error_.why == FileError::changed) {
    syncconsole(con);
    tell(con, "%s changed while it was being tidied; it is left as it is\n", escaped(name_).c_str());
    return false;
  }
  if (itself_) {
    complain(con, "Unable to open output file %s: it is the input file.\n\n", failedname_.c_str());
    return false;
  }
  complain(con, "Unable to %s output file %s.\n\n", opened_ ? "write" : "open", failedname_.c_str());
  tellreason(con, failedname_, error_.error);
  return false;
}

bool Replacement::open() {
  Output to{Output::replacement, name_};
  if (!opt_.suffix.empty()) to.backup = name_ + opt_.suffix;
  if (!files_.openoutput(to)) {
    const FileError error = files_.error();
    if (error.why != FileError::backup && error.why != FileError::backupisfile) return fail(name_, error);
    // The replacement is open; the file is to be kept under a name that
    // cannot take it.
    opened_ = true;
    itself_ = error.why == FileError::backupisfile;
    return fail(to.backup, error);
  }
  opened_ = true;
  out_.emplace(files_.writer());
  return put(before_.data(), agreed_);
}

bool Replacement::put(const char* bytes, std::size_t len) {
  if (len > 0) writebytes(*out_, bytes, len);
  if (out_->failed()) return fail(name_, FileError{out_->error() != 0 ? out_->error() : EIO});
  return true;
}

bool Replacement::fail(const std::string& name, FileError error) {
  failed_ = true;
  failedname_ = name;
  error_ = error;
  return false;
}

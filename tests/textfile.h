// Test helpers: run the text layer over bytes held in memory, by way of a
// temporary file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "dostext.h"

/// A temporary file holding `bytes`, positioned at its start.
inline FilePtr filewith(const std::string& bytes) {
  FilePtr fp(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), fp.get());
  std::rewind(fp.get());
  return fp;
}

/// Everything in the file from its start.
inline std::string contentsof(std::FILE* fp) {
  std::rewind(fp);
  std::string s;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, fp)) s.append(buf, n);
  return s;
}

/// The pieces the reader makes of `bytes`.
inline std::vector<std::string> piecesof(const std::string& bytes) {
  FilePtr fp = filewith(bytes);
  auto in = std::make_unique<DosReader>(fp.get());
  std::vector<std::string> pieces;
  char piece[kPieceMax];
  while (std::size_t n = in->readpiece(piece)) pieces.emplace_back(piece, n);
  return pieces;
}

/// Collects what a DosWriter writes.
struct MemoryWriter {
  FilePtr fp{std::tmpfile()};
  std::unique_ptr<DosWriter> out = std::make_unique<DosWriter>(fp.get());
  std::string bytes() {
    flushtext(*out);
    return contentsof(fp.get());
  }
};

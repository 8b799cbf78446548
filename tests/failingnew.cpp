// operator new for the test program of running out of memory: after
// failnew(k), the k-th request from then on (counted from 0, on any
// thread) fails; failnew(-1) fails none. failnewfired() tells whether that
// request has been made (and failed) since. Kept out of the tests' own file,
// where the compiler would pair the deletes it sees with this new.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gFailIn{-1};

}  // namespace

void failnew(long k) { gFailIn = k; }

bool failnewfired() { return gFailIn.load() < 0; }

void* operator new(std::size_t size) {
  if (gFailIn.load() >= 0 && gFailIn.fetch_sub(1) == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// The form that returns null (std::stable_sort's buffer asks it) comes
// from malloc as well, so that the delete above frees what it gives; it
// never fails on purpose.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

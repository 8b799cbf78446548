// Ordering the table by team and number.
//
// The order of records with equal keys is that of the plain exchange sort
//
//   for i in 0 .. n-2:  for j in i+1 .. n-1:  if key[i] > key[j]: swap(i, j)
//
// which is not stable: P(1,5) Q(1,5) R(1,3) comes out R Q P. That sort takes
// n*n/2 steps, so the same arrangement is built here in O(n log n).
//
// Only the order inside a group of equal key K needs work; the groups
// themselves come out in key order. Records with a key above K never move a
// member of K relative to another member. Records with a key below K
// ("lower") do: walk the members of K in input order, keeping a sequence B,
// empty at first. For each member, append it to B, then rotate B left by
// a mod |B|, where a is the number of lower records between this member and
// the next one (or the end of the table). The final B is the group's order.
// For R Q P above: key (1,5) has members P, Q; B = [P] (a = 0), then
// B = [P, Q] rotated by 1 (R lies after Q) = [Q, P].
//
// Why this is the exchange sort's order: pass i walks on from position i
// and picks out each record smaller than all it has passed; each of these
// moves into the next one's place, the last (the smallest left) to place i.
// Look only at the members of K and the lower records, in position order.
// While lower records remain, each pass takes away the first of them, and
// when members of K stand before it, the first of those members moves into
// its place, behind the others: the run of members in front is rotated left
// by one. Records above K take no part. A member joins that run once every
// lower record before it is gone, and when no lower record is left, each
// pass takes the first member, so the run's order is the final one. B is
// that run: each lower record after a member rotates it once.
//
// Counting a is a range count over input positions: a bit set of positions
// holds the lower records, filled group by group in key order, with counts
// per block of 128 positions in a small Fenwick tree for the ranges.
// Rotating B itself would cost O(|B|) per member, so B is kept as a cycle
// with a head index: appending inserts just before the head, rotating moves
// the head. The insert positions depend only on the counts, so they are
// found first, and then every member's final place follows from an offline
// insert-at-position pass, backwards over a second Fenwick tree of free
// slots.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "waypoints.h"

namespace {

using Index = std::uint32_t;

// A Fenwick tree of counts over slots 0 .. size-1, kept in a borrowed array
// of size+1 entries.
struct Fenwick {
  Index* t;
  Index size;
};

void fenadd(Fenwick& f, Index slot, Index delta) {
  for (Index i = slot + 1; i <= f.size; i += i & (0 - i)) f.t[i] += delta;
}

// The count held in slots 0 .. end-1.
Index fenprefix(const Fenwick& f, Index end) {
  Index s = 0;
  for (Index i = end; i > 0; i -= i & (0 - i)) s += f.t[i];
  return s;
}

// Every slot counts 1, in O(size).
void fenfillones(Fenwick& f) {
  for (Index i = 1; i <= f.size; ++i) f.t[i] = 1;
  for (Index i = 1; i <= f.size; ++i) {
    Index parent = i + (i & (0 - i));
    if (parent <= f.size) f.t[parent] += f.t[i];
  }
}

// The slot at which the count from slot 0 first exceeds k.
Index fenfind(const Fenwick& f, Index k) {
  Index pos = 0;
  Index step = 1;
  while (step * 2 <= f.size) step *= 2;
  for (; step > 0; step /= 2) {
    if (pos + step <= f.size && f.t[pos + step] <= k) {
      pos += step;
      k -= f.t[pos];
    }
  }
  return pos;
}

// A set of input positions that answers "how many below p" quickly: one bit
// per position, and a Fenwick tree of counts per block of 128 positions.
// Both are small enough to stay in the cache, unlike a tree over positions.
struct PositionSet {
  static constexpr Index kBlockWords = 2;
  static constexpr Index kBlockBits = 64 * kBlockWords;
  std::vector<std::uint64_t> bits;
  std::vector<Index> tree;
  Fenwick blocks{nullptr, 0};

  explicit PositionSet(Index n) : bits((std::size_t{n} + kBlockBits) / 64), tree(std::size_t{n} / kBlockBits + 2) {
    blocks = Fenwick{tree.data(), static_cast<Index>(tree.size() - 1)};
  }
};

void setadd(PositionSet& s, Index pos) {
  s.bits[pos / 64] |= std::uint64_t{1} << (pos % 64);
  fenadd(s.blocks, pos / PositionSet::kBlockBits, 1);
}

Index popcount(std::uint64_t w) {
  w = w - ((w >> 1) & 0x5555555555555555ull);
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<Index>((w * 0x0101010101010101ull) >> 56);
}

// How many positions below `end` the set holds.
Index setrank(const PositionSet& s, Index end) {
  Index block = end / PositionSet::kBlockBits;
  Index count = fenprefix(s.blocks, block);
  Index word = block * PositionSet::kBlockWords;
  for (; word < end / 64; ++word) count += popcount(s.bits[word]);
  if (end % 64 != 0) {
    std::uint64_t below = s.bits[word] & ((std::uint64_t{1} << (end % 64)) - 1);
    count += popcount(below);
  }
  return count;
}

// A record's key, split into two halves that order as team and number do
// when read as unsigned, with the record's input position.
struct Keyed {
  std::uint32_t team;
  std::uint32_t number;
  Index pos;
};

std::uint32_t biased(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }

bool samekey(const Keyed& a, const Keyed& b) { return a.team == b.team && a.number == b.number; }

// Sorts by key, keeping input order among equal keys: a least significant
// digit radix sort, 11 bits a pass, that skips the passes whose digit is the
// same in every record. `tmp` is scratch of the same size.
void radixsort(std::vector<Keyed>& keyed, std::vector<Keyed>& tmp) {
  constexpr int kBits = 11;
  constexpr std::uint32_t kRadix = 1u << kBits;
  auto digit = [](const Keyed& k, int shift) -> std::uint32_t {
    std::uint64_t key = std::uint64_t{k.team} << 32 | k.number;
    return static_cast<std::uint32_t>(key >> shift) & (kRadix - 1);
  };
  std::vector<Index> count(kRadix);
  for (int shift = 0; shift < 64; shift += kBits) {
    std::fill(count.begin(), count.end(), Index{0});
    for (const Keyed& k : keyed) ++count[digit(k, shift)];
    if (count[digit(keyed[0], shift)] == keyed.size()) continue;  // nothing to move
    Index sum = 0;
    for (Index& c : count) {
      Index here = c;
      c = sum;
      sum += here;
    }
    for (const Keyed& k : keyed) tmp[count[digit(k, shift)]++] = k;
    keyed.swap(tmp);
  }
}

// Arranges the members of one group, `member[0 .. m-1]` (input positions in
// ascending order), in the exchange sort's order, into `result`. `lower`
// holds the positions of all records with a smaller key; `ins` and `slots`
// are scratch of m and m+1 entries.
void ordergroup(const Keyed* member, Index m, Index n, const PositionSet& lower, Index* ins, Index* slots,
                Index* result) {
  // Where each member is inserted into the cycle, and where the head ends.
  Index head = 0;
  for (Index k = 0; k < m; ++k) {
    Index next = k + 1 < m ? member[k + 1].pos : n;
    Index a = setrank(lower, next) - setrank(lower, member[k].pos + 1);
    if (k == 0 || head == 0) {
      ins[k] = k;  // before the head of the cycle is its end
    } else {
      ins[k] = head;
      ++head;
    }
    std::uint64_t size = std::uint64_t{k} + 1;
    head = static_cast<Index>((head + a % size) % size);
  }
  // Replay the inserts backwards: the last one lands where it was put, each
  // earlier one in the free slot that many places from the front.
  Fenwick free{slots, m};
  fenfillones(free);
  for (Index k = m; k-- > 0;) {
    Index slot = fenfind(free, ins[k]);
    fenadd(free, slot, 0 - Index{1});
    // Read the cycle from its head.
    Index place = slot >= head ? slot - head : slot + (m - head);
    result[place] = member[k].pos;
  }
}

// Moves the scout one step along the cycle that ends at `start`, if it is
// not at the end yet, and asks for the record it reaches.
void advance(const WP* wp, const Index* perm, Index start, Index& scout) {
  if (perm[scout] == start) return;
  scout = perm[scout];
#if defined(__GNUC__)
  __builtin_prefetch(&wp[scout]);
#else
  (void)wp;
#endif
}

// Moves record perm[t] to place t for every t, following the cycles of the
// permutation; perm is used up.
void applyorder(WP* wp, Index* perm, Index n) {
  // A scout runs a few steps ahead along the cycle and asks for the records
  // it passes, so that the cache misses of a long cycle overlap instead of
  // following one another.
  constexpr int kAhead = 16;
  for (Index start = 0; start < n; ++start) {
    if (perm[start] == start) continue;
    WP held = std::move(wp[start]);
    Index cur = start;
    Index scout = start;
    for (int i = 0; i < kAhead; ++i) advance(wp, perm, start, scout);
    while (perm[cur] != start) {
      Index src = perm[cur];
      advance(wp, perm, start, scout);
      wp[cur] = std::move(wp[src]);
      perm[cur] = cur;
      cur = src;
    }
    wp[cur] = std::move(held);
    perm[cur] = cur;
  }
}

}  // namespace

std::size_t sortscratchbytes(std::size_t numway) { return numway * sizeof(Keyed); }

void sortpoints(WP* wp, std::size_t numway) {
  if (numway < 2) return;
  if (numway >= std::numeric_limits<Index>::max()) throw std::bad_alloc();
  const Index n = static_cast<Index>(numway);

  // The keys are sorted on their own, away from the records, so the sort
  // moves 12 bytes a record.
  std::vector<Keyed> keyed(numway);
  for (Index i = 0; i < n; ++i) keyed[i] = Keyed{biased(wp[i].team), biased(wp[i].number), i};
  {
    std::vector<Keyed> tmp(numway);
    radixsort(keyed, tmp);
  }

  std::vector<Index> arranged(numway);  // input positions in their final order
  std::vector<Index> scratch;           // for a group of m: m inserts, m+1 slots
  PositionSet lower(n);
  for (Index g = 0, e; g < n; g = e) {
    for (e = g + 1; e < n && samekey(keyed[e], keyed[g]);) ++e;
    const Index m = e - g;
    if (m == 1) {
      arranged[g] = keyed[g].pos;
    } else {
      if (scratch.size() < 2 * std::size_t{m} + 1) scratch.resize(2 * std::size_t{m} + 1);
      ordergroup(keyed.data() + g, m, n, lower, scratch.data(), scratch.data() + m, arranged.data() + g);
    }
    for (Index k = g; k < e; ++k) setadd(lower, keyed[k].pos);
  }
  keyed = std::vector<Keyed>();
  applyorder(wp, arranged.data(), n);
}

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
//
// The groups themselves are found by a counting sort of the input
// positions when the keys span few values (as they do in practice: a few
// teams, numbers up to some thousands), so that the ordering touches only
// 4 bytes a record besides one sequential read of the keys; a radix sort of
// keys and positions handles any other spread. Either way the result is a
// permutation: the writer gathers the records through it, so that the
// records themselves, 32 bytes each, need not move.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "pipeline.h"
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

// Turns the counts of the slots, held in t[1 .. size], into the tree, in
// O(size).
void fenbuild(Fenwick& f) {
  for (Index i = 1; i <= f.size; ++i) {
    Index parent = i + (i & (0 - i));
    if (parent <= f.size) f.t[parent] += f.t[i];
  }
}

// Every slot counts 1, in O(size).
void fenfillones(Fenwick& f) {
  for (Index i = 1; i <= f.size; ++i) f.t[i] = 1;
  fenbuild(f);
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

// Puts the `count` positions at `pos` into an empty set at once: the bits,
// then the counts per block, then the tree over them.
void setfill(PositionSet& s, const Index* pos, Index count) {
  for (Index k = 0; k < count; ++k) s.bits[pos[k] / 64] |= std::uint64_t{1} << (pos[k] % 64);
  for (Index b = 0; b < s.blocks.size; ++b) {
    Index c = 0;
    for (Index w = b * PositionSet::kBlockWords; w < (b + 1) * PositionSet::kBlockWords && w < s.bits.size(); ++w) {
      c += popcount(s.bits[w]);
    }
    s.tree[b + 1] = c;
  }
  fenbuild(s.blocks);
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
// ascending order), in the exchange sort's order, into `result`, which may
// be `member` itself. `lower` holds the positions of all records with a
// smaller key; `ins`, `slots` and `copy` are scratch of m, m+1 and m
// entries.
void ordergroup(const Index* member, Index m, Index n, const PositionSet& lower, Index* ins, Index* slots, Index* copy,
                Index* result) {
  std::copy(member, member + m, copy);
  // Where each member is inserted into the cycle, and where the head ends.
  // A member is no lower record, so the lower records up to the next member
  // are also those up to just past it.
  Index head = 0;
  Index after = setrank(lower, copy[0]);  // lower records up to the current member
  for (Index k = 0; k < m; ++k) {
    Index next = k + 1 < m ? copy[k + 1] : n;
    Index upto = setrank(lower, next);
    Index a = upto - after;
    after = upto;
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
    result[place] = copy[k];
  }
}

// Puts one group of equal keys, order[g .. e-1] (input positions in
// ascending order), in the exchange sort's order, then counts its members
// among the lower records of the groups that follow.
void placegroup(Index* order, Index g, Index e, Index n, PositionSet& lower, std::vector<Index>& scratch) {
  // All the lower records are in the set, g of them. When they all lie
  // before the second member (rotating B = [P] alone changes nothing),
  // nothing rotates B and the group keeps its input order. A pair, B = [P]
  // and then [P, Q] rotated by the lower records after Q, is exchanged when
  // there is an odd number of those.
  const Index m = e - g;
  if (m == 2) {
    if ((g - setrank(lower, order[g + 1])) % 2 == 1) std::swap(order[g], order[g + 1]);
  } else if (m > 2 && setrank(lower, order[g + 1]) != g) {
    if (scratch.size() < 3 * std::size_t{m} + 1) scratch.resize(3 * std::size_t{m} + 1);
    Index* ins = scratch.data();
    ordergroup(order + g, m, n, lower, ins, ins + m, ins + 2 * std::size_t{m} + 1, order + g);
  }
  for (Index k = g; k < e; ++k) setadd(lower, order[k]);
}

// Puts every group in place: the groups lie in key order in order[], the
// k-th ending at ends[k] (an end that repeats the one before it is an empty
// group). On several threads, each takes a run of groups of about the same
// number of records and starts from the lower records that lie before its
// run, all put in its own set first.
void placegroups(Index* order, Index n, const Index* ends, std::size_t groups, unsigned threads) {
  auto placerun = [&](std::size_t from, std::size_t to, PositionSet& lower) {
    std::vector<Index> scratch;
    Index g = from == 0 ? 0 : ends[from - 1];
    for (std::size_t k = from; k < to; ++k) {
      const Index e = ends[k];
      if (e != g) placegroup(order, g, e, n, lower, scratch);
      g = e;
    }
  };
  if (threads < 2) {
    PositionSet lower(n);
    placerun(0, groups, lower);
    return;
  }
  // Run t takes the groups from the first that starts at or past t/threads
  // of the records.
  std::vector<std::size_t> first(std::size_t{threads} + 1, groups);
  first[0] = 0;
  for (unsigned t = 1; t < threads; ++t) {
    const Index target = static_cast<Index>(std::uint64_t{n} * t / threads);
    const std::size_t k = static_cast<std::size_t>(std::lower_bound(ends, ends + groups, target) - ends);
    first[t] = std::max(first[t - 1], std::min(groups, k + 1));
  }
  std::vector<PositionSet> lower;
  lower.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) lower.emplace_back(n);
  auto start = [&](std::size_t t) { return first[t] == 0 ? Index{0} : ends[first[t] - 1]; };
  // Each run's set is filled before any run moves a record.
  parallelfor(threads, threads, [&](std::size_t t) { setfill(lower[t], order, start(t)); });
  parallelfor(threads, threads, [&](std::size_t t) { placerun(first[t], first[t + 1], lower[t]); });
}

// The span of the biased teams and numbers of a table.
struct Spread {
  std::uint32_t team = 0, number = 0;    // the lowest values
  std::uint64_t teams = 1, numbers = 1;  // how many values each spans
};

Spread spreadof(const WP* wp, Index n) {
  std::uint32_t tlo = UINT32_MAX, thi = 0, nlo = UINT32_MAX, nhi = 0;
  for (Index i = 0; i < n; ++i) {
    const std::uint32_t t = biased(wp[i].team), u = biased(wp[i].number);
    tlo = std::min(tlo, t);
    thi = std::max(thi, t);
    nlo = std::min(nlo, u);
    nhi = std::max(nhi, u);
  }
  return Spread{tlo, nlo, std::uint64_t{thi} - tlo + 1, std::uint64_t{nhi} - nlo + 1};
}

// Counting sort of the positions by key, whose values span `keys` (a few per
// record at most): order[] holds the positions by key, in input order among
// equal keys, and every group is then put in place.
void countingorder(const WP* wp, Index n, const Spread& sp, std::uint64_t keys, Index* order, unsigned threads) {
  auto key = [&](const WP& p) {
    return static_cast<std::size_t>((biased(p.team) - sp.team) * sp.numbers + (biased(p.number) - sp.number));
  };
  std::vector<Index> next(static_cast<std::size_t>(keys));
  for (Index i = 0; i < n; ++i) ++next[key(wp[i])];
  Index sum = 0;
  for (Index& c : next) {
    Index here = c;
    c = sum;
    sum += here;
  }
  for (Index i = 0; i < n; ++i) order[next[key(wp[i])]++] = i;
  // next[k] is now where group k ends and group k+1 begins.
  placegroups(order, n, next.data(), next.size(), threads);
}

// Radix sort of keys and positions, for keys of any spread.
void radixorder(const WP* wp, Index n, Index* order, unsigned threads) {
  std::vector<Keyed> keyed(n);
  for (Index i = 0; i < n; ++i) keyed[i] = Keyed{biased(wp[i].team), biased(wp[i].number), i};
  {
    std::vector<Keyed> tmp(n);
    radixsort(keyed, tmp);
  }
  std::vector<Index> ends;
  for (Index i = 0; i < n; ++i) {
    order[i] = keyed[i].pos;
    if (i + 1 == n || !samekey(keyed[i + 1], keyed[i])) ends.push_back(i + 1);
  }
  std::vector<Keyed>().swap(keyed);
  placegroups(order, n, ends.data(), ends.size(), threads);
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

std::size_t sortscratchbytes(std::size_t numway) { return numway * sizeof(Index); }

unsigned tablethreads(std::size_t numway) {
  constexpr std::size_t kParallelFrom = 1 << 16;
  return numway < kParallelFrom ? 1 : usefulthreads();
}

std::vector<std::uint32_t> orderpoints(const WP* wp, std::size_t numway) {
  return orderpoints(wp, numway, tablethreads(numway));
}

std::vector<std::uint32_t> orderpoints(const WP* wp, std::size_t numway, unsigned threads) {
  if (numway >= std::numeric_limits<Index>::max()) throw std::bad_alloc();
  const Index n = static_cast<Index>(numway);
  std::vector<Index> order(numway);  // the first request, of sortscratchbytes
  if (n < 2) {
    if (n == 1) order[0] = 0;
    return order;
  }
  const Spread sp = spreadof(wp, n);
  // A count per key value is affordable up to a few per record.
  const std::uint64_t most = 2 * std::uint64_t{n} + 1024;
  if (sp.teams <= most && sp.numbers <= most / sp.teams) {
    countingorder(wp, n, sp, sp.teams * sp.numbers, order.data(), threads);
  } else {
    radixorder(wp, n, order.data(), threads);
  }
  return order;
}

void sortpoints(WP* wp, std::size_t numway) {
  if (numway < 2) return;
  std::vector<Index> order = orderpoints(wp, numway);
  applyorder(wp, order.data(), static_cast<Index>(numway));
}

std::vector<Twin> twinpoints(const WP* wp, const std::uint32_t* order, std::size_t numway, std::size_t most,
                             std::uint64_t& count) {
  count = 0;
  std::vector<Twin> twins;
  if (numway < 2 || numway >= std::numeric_limits<Index>::max()) return twins;
  const Index n = static_cast<Index>(numway);
  const Spread sp = spreadof(wp, n);
  const std::uint64_t most_keys = 8 * std::uint64_t{n} + 1024;
  if (sp.teams <= most_keys && sp.numbers <= most_keys / sp.teams) {
    // One bit a key value, read in table order: a bit set already marks a
    // twin. Then the earliest record of each twin's key kept, found by one
    // more pass that ends once every one is found.
    auto key = [&](const WP& p) {
      return static_cast<std::size_t>((biased(p.team) - sp.team) * sp.numbers + (biased(p.number) - sp.number));
    };
    std::vector<bool> seen(static_cast<std::size_t>(sp.teams * sp.numbers));
    for (Index i = 0; i < n; ++i) {
      const std::size_t k = key(wp[i]);
      if (!seen[k]) {
        seen[k] = true;
        continue;
      }
      ++count;
      if (twins.size() < most) twins.push_back(Twin{i, 0});
    }
    std::vector<std::pair<std::size_t, std::size_t>> wanted;  // key, twin
    for (std::size_t t = 0; t < twins.size(); ++t) wanted.emplace_back(key(wp[twins[t].record]), t);
    std::sort(wanted.begin(), wanted.end());
    std::size_t left = wanted.size();
    for (Index i = 0; i < n && left > 0; ++i) {
      auto at = std::lower_bound(wanted.begin(), wanted.end(), std::pair<std::size_t, std::size_t>{key(wp[i]), 0});
      for (; at != wanted.end() && at->first == key(wp[i]); ++at) {
        if (at->second == SIZE_MAX) break;
        twins[at->second].first = i;
        at->second = SIZE_MAX;
        --left;
      }
    }
    return twins;
  }
  // Keys of any spread: equal keys stand together in the order.
  std::vector<Twin> all;
  for (std::size_t i = 0; i < numway;) {
    std::size_t j = i + 1;
    while (j < numway && wp[order[j]].team == wp[order[i]].team && wp[order[j]].number == wp[order[i]].number) ++j;
    const std::uint32_t first = *std::min_element(order + i, order + j);
    for (std::size_t k = i; k < j; ++k) {
      if (order[k] != first) all.push_back(Twin{order[k], first});
    }
    i = j;
  }
  count = all.size();
  std::sort(all.begin(), all.end(), [](const Twin& a, const Twin& b) { return a.record < b.record; });
  if (all.size() > most) all.resize(most);
  return all;
}

namespace {

// One coordinate as the writer's one decimal shows it, as a number whose
// bits are equal exactly when the texts are: the value in tenths, rounded
// as the writer rounds (to nearest, ties to even, on the exact value; a
// float times ten is exact in a double), a negative zero kept apart, every
// NaN of one sign one value.
std::uint64_t tenths(float v) {
  double d = 0;
  if (std::isnan(v)) {
    d = std::signbit(v) ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  } else {
    // Rounded to an integer by the addition, in the default rounding mode,
    // where it is not one already.
    const double tens = std::fabs(static_cast<double>(v) * 10.0);
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    d = std::copysign(tens < kWhole ? (tens + kWhole) - kWhole : tens, static_cast<double>(v));
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

struct Place {
  std::int32_t team;
  std::uint64_t x, y, z;
  bool operator==(const Place& o) const { return team == o.team && x == o.x && y == o.y && z == o.z; }
};

Place placeof(const WP& p) { return Place{p.team, tenths(p.x), tenths(p.y), tenths(p.z)}; }

// Mixes every bit of `x` into every bit of the result (the finaliser of
// splitmix64): a coordinate's bits differ mostly at the top.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::uint64_t hashof(const Place& k) {
  std::uint64_t h = mix(static_cast<std::uint32_t>(k.team));
  for (const std::uint64_t v : {k.x, k.y, k.z}) h = mix(h ^ v);
  return h;
}

// For the sets of bits, a coarser and quicker form of tenths(): equal for
// every value tenths() makes equal (and for a few it keeps apart, such as
// the two zeros). Ten times the value with 1.5 * 2^52 added is rounded to
// an integer in its low bits, ties to even, below 2^51; above, it is a
// function of the value; every NaN is one.
std::uint64_t roughtenths(float v) {
  if (std::isnan(v)) return 0;
  const double d = static_cast<double>(v) * 10.0 + 6755399441055744.0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// A quick hash of what roughtenths() makes of a place, of which the sets
// of bits take the top bits: in a product by an odd number every bit of a
// value moves the top ones.
std::uint64_t quickhash(const WP& p) {
  return (roughtenths(p.x) * 0x9e3779b97f4a7c15ull) ^ (roughtenths(p.y) * 0xc2b2ae3d27d4eb4full) ^
         (roughtenths(p.z) * 0x165667b19e3779f9ull) ^ (static_cast<std::uint32_t>(p.team) * 0x27d4eb2f165667c5ull);
}

}  // namespace

std::vector<Twin> samepositions(const WP* wp, std::size_t numway, std::size_t most, std::uint64_t& count) {
  count = 0;
  std::vector<Twin> found;
  if (numway < 2 || numway >= std::numeric_limits<Index>::max()) return found;
  // Most places are held by one record, and only records whose place's hash
  // another record has too can share a place. Sets of eight bits a record,
  // small enough for the cache where a table of places for every record is
  // not, find the bits that more than one record's hash falls on (a hash
  // met again, or another hash on the same bit), and then the records whose
  // hash falls on such a bit: only these go into the table of places.
  std::size_t bits = 64;
  int shift = 64 - 6;
  while (bits < 8 * numway) {
    bits *= 2;
    --shift;
  }
  std::vector<std::uint64_t> once(bits / 64);
  std::vector<std::uint64_t> twice(bits / 64);
  const auto bitof = [shift](const WP& p) { return static_cast<std::size_t>(quickhash(p) >> shift); };
  for (Index i = 0; i < numway; ++i) {
    const std::size_t b = bitof(wp[i]);
    const std::uint64_t bit = std::uint64_t{1} << (b % 64);
    if ((once[b / 64] & bit) != 0) {
      twice[b / 64] |= bit;
    } else {
      once[b / 64] |= bit;
    }
  }
  std::vector<std::uint64_t>().swap(once);
  std::vector<Index> maybe;  // in table order
  for (Index i = 0; i < numway; ++i) {
    const std::size_t b = bitof(wp[i]);
    if ((twice[b / 64] >> (b % 64) & 1) != 0) maybe.push_back(i);
  }
  std::vector<std::uint64_t>().swap(twice);

  // An open table of the first record at each place, by place: each slot
  // the record's place in the table and the top of its hash, which spares
  // most comparisons.
  std::size_t size = 16;
  while (size < 2 * maybe.size()) size *= 2;
  constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::vector<std::uint64_t> slot(size, kEmpty);
  for (const Index i : maybe) {
    const Place k = placeof(wp[i]);
    const std::uint64_t h = hashof(k);
    const std::uint64_t tag = h & 0xffffffff00000000ull;
    for (std::size_t s = h & (size - 1);; s = (s + 1) & (size - 1)) {
      if (slot[s] == kEmpty) {
        slot[s] = tag | i;
        break;
      }
      const auto first = static_cast<Index>(slot[s]);
      if ((slot[s] & 0xffffffff00000000ull) == tag && placeof(wp[first]) == k) {
        ++count;
        if (found.size() < most) found.push_back(Twin{i, first});
        break;
      }
    }
  }
  return found;
}

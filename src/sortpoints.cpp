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
// Counting a is a range count over input positions: a Fenwick tree over
// positions holds the lower records, filled group by group in key order.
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

void fenclear(Fenwick& f) { std::fill(f.t, f.t + f.size + 1, Index{0}); }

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

bool keyless(const WP& a, const WP& b) {
  return a.team < b.team || (a.team == b.team && a.number < b.number);
}

bool samekey(const WP& a, const WP& b) { return a.team == b.team && a.number == b.number; }

// Arranges the members of one group, `member[0 .. m-1]` (input positions in
// ascending order), in the exchange sort's order, into `result`. `lower`
// holds the positions of all records with a smaller key; `ins` and `slots`
// are scratch of m and m+1 entries.
void ordergroup(const Index* member, Index m, Index n, const Fenwick& lower, Index* ins,
                Index* slots, Index* result) {
  // Where each member is inserted into the cycle, and where the head ends.
  Index head = 0;
  for (Index k = 0; k < m; ++k) {
    Index next = k + 1 < m ? member[k + 1] : n;
    Index a = fenprefix(lower, next) - fenprefix(lower, member[k] + 1);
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
    result[place] = member[k];
  }
}

// Moves record perm[t] to place t for every t, following the cycles of the
// permutation; perm is used up.
void applyorder(WP* wp, Index* perm, Index n) {
  for (Index start = 0; start < n; ++start) {
    if (perm[start] == start) continue;
    WP held = std::move(wp[start]);
    Index cur = start;
    while (perm[cur] != start) {
      Index src = perm[cur];
      wp[cur] = std::move(wp[src]);
      perm[cur] = cur;
      cur = src;
    }
    wp[cur] = std::move(held);
    perm[cur] = cur;
  }
}

}  // namespace

std::size_t sortscratchbytes(std::size_t numway) { return (5 * numway + 2) * sizeof(Index); }

void sortpoints(WP* wp, std::size_t numway) {
  if (numway < 2) return;
  if (numway >= std::numeric_limits<Index>::max()) throw std::bad_alloc();
  const Index n = static_cast<Index>(numway);

  std::vector<Index> scratch(5 * numway + 2);
  Index* order = scratch.data();        // n: input positions by key, then position
  Index* lowertree = order + n;         // n+1
  Index* ins = lowertree + n + 1;       // n
  Index* slots = ins + n;               // n+1
  Index* arranged = slots + n + 1;      // n: positions in their final order

  for (Index i = 0; i < n; ++i) order[i] = i;
  std::sort(order, order + n, [wp](Index a, Index b) {
    if (keyless(wp[a], wp[b])) return true;
    if (keyless(wp[b], wp[a])) return false;
    return a < b;
  });

  Fenwick lower{lowertree, n};
  fenclear(lower);
  for (Index g = 0; g < n;) {
    Index e = g + 1;
    while (e < n && samekey(wp[order[e]], wp[order[g]])) ++e;
    Index m = e - g;
    if (m == 1) {
      arranged[g] = order[g];
    } else {
      ordergroup(order + g, m, n, lower, ins, slots, arranged + g);
    }
    for (Index k = g; k < e; ++k) fenadd(lower, order[k], 1);
    g = e;
  }
  applyorder(wp, arranged, n);
}

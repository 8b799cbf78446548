/*
 * Holds sortpoints and orderpoints to the exact arrangement of a slow exchange sort, ties
 * included, and samepositions to the text that formatfloat writes. Each table of keys stores a
 * record's input position in x, so that an arrangement can be read back as a list of indexes and
 * compared with the reference. Small tables are tried exhaustively, larger ones at random from
 * fixed seeds, and the order is also computed on several thread counts. The last two tests build
 * their own records, as they need real coordinates in x.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "numbers.h"
#include "waypoints.h"

namespace {

// The plain exchange sort whose arrangement sortpoints must reproduce.
void exchangesort(WP* wp, std::size_t n) {
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // Equal keys are not exchanged with each other, yet they can change places: an exchange with
      // a lower record carries wp[i] to position j, past its ties. For P and Q with number 5 and R
      // with 3, P trades with R, which leaves R Q P. A stable sort would give R P Q, so it can't
      // stand in for this one.
      if (wp[i].team > wp[j].team || (wp[i].team == wp[j].team && wp[i].number > wp[j].number)) {
        swappoints(wp[i], wp[j]);
      }
    }
  }
}

// A table whose records carry their input position in `x`, so that an
// arrangement can be read back.
std::vector<WP> table(const std::vector<std::pair<int, int>>& keys) {
  std::vector<WP> t(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A float holds whole numbers exactly up to 2 to the 24th, far above the size of these tables,
    // so the position survives the conversion both ways.
    t[i].x = static_cast<float>(i);
    t[i].team = keys[i].first;
    t[i].number = keys[i].second;
    std::string name = "record" + std::to_string(i);
    t[i].unknown.assign(name.data(), name.size());
  }
  return t;
}

std::vector<int> arrangement(const std::vector<WP>& t) {
  std::vector<int> ids;
  for (const WP& p : t) ids.push_back(static_cast<int>(p.x));
  return ids;
}

// Takes the table by value, as reference does, so the caller's copy keeps its input order and can
// go to both.
std::vector<int> sorted(std::vector<WP> t) {
  sortpoints(t.data(), t.size());
  return arrangement(t);
}

std::vector<int> reference(std::vector<WP> t) {
  exchangesort(t.data(), t.size());
  return arrangement(t);
}

TEST(SortPoints, OrdersByTeamThenNumberWithTiesAsTheExchangeSortLeavesThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> keys;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"no records", {}, {}},
      {"one record", {{3, 3}}, {0}},
      {"already in order", {{1, 1}, {1, 2}, {2, 0}}, {0, 1, 2}},
      {"equal keys do not keep input order: P Q R gives R Q P", {{1, 5}, {1, 5}, {1, 3}}, {2, 1, 0}},
      {"negatives first", {{0, 0}, {-1, 4}, {2, -3}, {-1, -9}}, {3, 1, 0, 2}},
      {"team before number", {{2, 0}, {1, 9}}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is held to the hand-written order as well, since the later tests trust it to
    // be the right answer.
    EXPECT_EQ(sorted(table(c.keys)), c.order);
    EXPECT_EQ(reference(table(c.keys)), c.order);
  }
}

TEST(SortPoints, EveryRecordKeepsItsFields) {
  std::vector<WP> t = table({{2, 1}, {1, 1}, {2, 1}, {1, 0}});
  sortpoints(t.data(), t.size());
  for (const WP& p : t) {
    // The name in unknown was made from the same index as x, so a mismatch means that the two
    // fields of a record did not move together.
    std::string want = "record" + std::to_string(static_cast<int>(p.x));
    EXPECT_EQ(std::string(p.unknown.data(), p.unknown.size()), want);
  }
}

TEST(SortPoints, MatchesTheExchangeSortOnEverySmallTable) {
  // Every sequence of up to 7 keys drawn from 3: ties of every shape.
  for (int n = 0; n <= 7; ++n) {
    int total = 1;
    for (int i = 0; i < n; ++i) total *= 3;
    for (int code = 0; code < total; ++code) {
      std::vector<std::pair<int, int>> keys;
      // Reads code as n digits in base 3, lowest first; the digits 0, 1 and 2 become the keys {0,
      // 0}, {0, 1} and {1, 0}, which rise in that order. For n=2, code 5 has the digits 2 and 1
      // and gives {1, 0}, {0, 1}. Running code up to 3 to the power n thus meets each sequence
      // once.
      for (int i = 0, c = code; i < n; ++i, c /= 3) keys.push_back({c % 3 == 2, c % 3 == 1});
      std::vector<WP> t = table(keys);
      ASSERT_EQ(sorted(t), reference(t)) << "n=" << n << " code=" << code;
    }
  }
}

TEST(SortPointsProof, MatchesTheExchangeSortOnRandomTables) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 3000; ++round) {
    // The reference takes quadratic time, so only the last 100 rounds use tables of 1000 to 2499
    // records. With at most 4 teams and 6 numbers there are no more than 24 different keys, and
    // ties are plentiful.
    std::size_t n = round < 2900 ? rng() % 300 : 1000 + rng() % 1500;
    int teams = 1 + static_cast<int>(rng() % 4);
    int numbers = 1 + static_cast<int>(rng() % 6);
    std::vector<std::pair<int, int>> keys;
    for (std::size_t i = 0; i < n; ++i) {
      keys.push_back({static_cast<int>(rng() % teams) - 1, static_cast<int>(rng() % numbers) - 2});
    }
    std::vector<WP> t = table(keys);
    ASSERT_EQ(sorted(t), reference(t)) << "round " << round << " n=" << n;
  }
}

TEST(SortPointsProof, MatchesTheExchangeSortWhateverTheSpreadOfKeys) {
  // Keys that span few values are ordered by counting them, keys spread
  // wide by sorting them: ties of every shape on both roads, and at the
  // bounds of the 32-bit range.
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  const std::vector<int> narrow = {-3, -1, 0, 2, 5, 6};
  // The distance from kLow to kHigh does not fit in a signed 32-bit integer, so a span computed in
  // that type would overflow on these keys.
  const std::vector<int> wide = {kLow, -1000000007, 0, 1, 2000000000, kHigh};
  const std::vector<int> spaced = {0, 40000, 80000, 120000, 160000, 200000};
  struct Case {
    const char* name;
    const std::vector<int>* teams;
    const std::vector<int>* numbers;
  };
  const Case cases[] = {
      {"both narrow", &narrow, &narrow},
      {"teams at the bounds", &wide, &narrow},
      {"numbers at the bounds", &narrow, &wide},
      {"both at the bounds", &wide, &wide},
      {"numbers spread past a count per record", &narrow, &spaced},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 300; ++round) {
      std::size_t n = rng() % 200;
      // Each round draws from only the first entries of a list: at 1 all the teams are equal, and
      // the last entry, such as kHigh, turns up only when the whole list is in use.
      std::size_t teams = 1 + rng() % c.teams->size();
      std::size_t numbers = 1 + rng() % c.numbers->size();
      std::vector<std::pair<int, int>> keys;
      for (std::size_t i = 0; i < n; ++i) keys.push_back({(*c.teams)[rng() % teams], (*c.numbers)[rng() % numbers]});
      std::vector<WP> t = table(keys);
      const std::vector<int> want = reference(t);
      ASSERT_EQ(sorted(t), want) << "round " << round << " n=" << n;
      // The order alone, without moving the records.
      const std::vector<std::uint32_t> order = orderpoints(t.data(), t.size());
      ASSERT_EQ(std::vector<int>(order.begin(), order.end()), want) << "round " << round << " n=" << n;
    }
  }
}

TEST(SortPoints, MatchesTheExchangeSortOnAdversarialTies) {
  // Large groups with lower records between their members, and two keys
  // only: the shapes where equal keys move the most.
  for (std::size_t n : {50u, 400u, 2000u}) {
    std::vector<std::pair<int, int>> interleaved, twokeys, descending;
    for (std::size_t i = 0; i < n; ++i) {
      // Every seventh record gets a low number that grows slowly with i, the others share 99, so
      // low records keep being exchanged into the front of one large group of ties.
      interleaved.push_back({1, static_cast<int>(i % 7 == 0 ? i / 50 : 99)});
      twokeys.push_back({0, static_cast<int>((i * 7919) % 3 == 0)});
      // Falls in runs of three equal numbers: for n=50 the first records get 16, 16, 16, 15.
      descending.push_back({0, static_cast<int>((n - i) / 3)});
    }
    const std::pair<const char*, const std::vector<std::pair<int, int>>*> shapes[] = {
        {"interleaved", &interleaved}, {"two keys", &twokeys}, {"descending", &descending}};
    for (const auto& [shape, keys] : shapes) {
      SCOPED_TRACE(std::string(shape) + ", n=" + std::to_string(n));
      std::vector<WP> t = table(*keys);
      ASSERT_EQ(sorted(t), reference(t));
    }
  }
}

TEST(SortPoints, TheSameArrangementOnAnyNumberOfThreads) {
  // The groups are shared out in runs that start at a fraction of the
  // records: runs that cut between ties, that hold no group, and keys that
  // are counted or sorted.
  std::mt19937 rng(42);
  // Calls key once for each index in rising order. The shapes that use rng share its state, so
  // adding or moving one changes the keys of those after it.
  auto keysof = [&](std::size_t n, auto key) {
    std::vector<std::pair<int, int>> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back(key(i));
    return keys;
  };
  const std::pair<const char*, std::vector<std::pair<int, int>>> shapes[] = {
      {"random narrow keys", keysof(3000,
                                    [&](std::size_t) {
                                      return std::pair{static_cast<int>(rng() % 3), static_cast<int>(rng() % 40)};
                                    })},
      {"keys spread wide", keysof(3000,
                                  [&](std::size_t) {
                                    return std::pair{static_cast<int>(rng()), 0};
                                  })},
      {"groups of ties with lower records between",
       keysof(3000,
              [&](std::size_t i) {
                return std::pair{0, static_cast<int>(i % 55 == 0 ? i / 55 : rng() % 55)};
              })},
      {"one key", keysof(1000,
                         [](std::size_t) {
                           return std::pair{1, 1};
                         })},
      {"two keys", keysof(1000,
                          [](std::size_t i) {
                            return std::pair{0, static_cast<int>(i * 7919 % 3 == 0)};
                          })},
      {"three records", keysof(3,
                               [](std::size_t i) {
                                 // Numbers 2, 1, 0, in reverse order. With three records, the runs
                                 // on 4 and 7 threads have more threads than records.
                                 return std::pair{0, static_cast<int>(2 - i)};
                               })},
  };
  for (const auto& [shape, keys] : shapes) {
    SCOPED_TRACE(shape);
    const std::vector<WP> t = table(keys);
    const std::vector<int> want = reference(t);
    for (unsigned threads : {1u, 2u, 3u, 4u, 7u}) {
      const std::vector<std::uint32_t> order = orderpoints(t.data(), t.size(), threads);
      ASSERT_EQ(std::vector<int>(order.begin(), order.end()), want) << threads << " threads";
    }
  }
}

// Two records are at one place exactly when the writer writes their
// coordinates alike: over random floats, near ties of the rounding to one
// decimal, negative zeros, large values, infinities and NaNs.
TEST(SamePositions, AreThoseTheWriterWritesAlike) {
  std::mt19937 rng(2026);
  const auto pick = [&]() -> float {
    switch (rng() % 6) {
      case 0:
        return static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 20.0f;  // ties at .x5
      case 1: {
        const auto bits = static_cast<std::uint32_t>(rng());
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
      }
      case 2:
        return static_cast<float>(static_cast<int>(rng() % 21) - 10) / 100.0f;  // near zero, both signs
      case 3:
        // Starts at a value such as 0.35, halfway between two decimals, and steps to the
        // neighbouring float above or below, where the rounding is most easily got wrong.
        return std::nextafter(static_cast<float>(rng() % 100) / 10.0f + 0.05f, rng() % 2 ? 1e9f : -1e9f);
      case 4:
        return rng() % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::quiet_NaN();
      default:
        return static_cast<float>(rng() % 1000000) * 1e6f;
    }
  };
  const auto text = [](const WP& p) {
    // The three texts are joined without a separator. That is enough here, since y and z are the
    // same in both records and a difference can come only from x.
    char buf[3 * kFloatTextMax];
    std::size_t n = formatfloat(p.x, buf);
    n += formatfloat(p.y, buf + n);
    n += formatfloat(p.z, buf + n);
    return std::string(buf, n);
  };
  for (int round = 0; round < 20000; ++round) {
    WP t[2];
    for (WP& p : t) {
      p.x = pick();
      p.y = 1.0f;
      p.z = 2.0f;
    }
    // Two separate picks rarely lie close together, so every third round makes the second value a
    // direct neighbour of the first, which tests the border between two written values.
    if (round % 3 == 0) t[1].x = std::nextafter(t[0].x, rng() % 2 ? 1e9f : -1e9f);
    std::uint64_t count = 0;
    samepositions(t, 2, 10, count);
    char a[kFloatTextMax];
    char b[kFloatTextMax];
    const std::string ta(a, formatfloat(t[0].x, a));
    const std::string tb(b, formatfloat(t[1].x, b));
    ASSERT_EQ(count, text(t[0]) == text(t[1]) ? 1u : 0u) << ta << " " << tb;
  }
  // Only within a team, and every later one names the first.
  WP t[4];
  t[2].team = 1;
  std::uint64_t count = 0;
  const std::vector<Twin> found = samepositions(t, 4, 10, count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(found[0].record, 1u);
  EXPECT_EQ(found[0].first, 0u);
  EXPECT_EQ(found[1].record, 3u);
  EXPECT_EQ(found[1].first, 0u);
}

// Every record that shares a place with an earlier one, and the earliest,
// in tables where few places are shared and where most are: against a map
// of the places as written, with the count past those kept.
TEST(SamePositions, FindsEveryRecordAtAnEarlierPlace) {
  std::mt19937 rng(7);
  for (const std::size_t places : {std::size_t{40}, std::size_t{3000}, std::size_t{1000000}}) {
    for (const std::size_t n : {std::size_t{2}, std::size_t{300}, std::size_t{20000}}) {
      SCOPED_TRACE(std::to_string(n) + " records at " + std::to_string(places) + " places");
      std::vector<WP> t(n);
      for (WP& p : t) {
        // Team, x and y all follow from the place number, so two records with the same number are
        // twins. With 40 places nearly all of 20000 records repeat an earlier one; with a million
        // places few of 300 do.
        const auto place = static_cast<std::uint32_t>(rng() % places);
        p.team = static_cast<std::int32_t>(place % 3);
        p.x = static_cast<float>(place) / 10.0f;
        p.y = static_cast<float>(place % 7);
        p.z = rng() % 2 == 0 ? 0.0f : 0.04f;  // written alike
        p.number = static_cast<std::int32_t>(rng() % 5);
      }
      std::map<std::string, std::uint32_t> first;
      std::vector<Twin> want;
      for (std::uint32_t i = 0; i < n; ++i) {
        char buf[3 * kFloatTextMax];
        std::size_t k = formatfloat(t[i].x, buf);
        k += formatfloat(t[i].y, buf + k);
        k += formatfloat(t[i].z, buf + k);
        // emplace leaves an existing entry alone, so the map keeps the earliest index for each
        // team and text, and at->second is the record that a twin must name. Going up through i
        // also puts the wanted twins in record order.
        const auto [at, fresh] = first.emplace(std::to_string(t[i].team) + " " + std::string(buf, k), i);
        if (!fresh) want.push_back(Twin{i, at->second});
      }
      // The limit cuts the list but not the count: with 100 the first 100 twins are returned while
      // count still covers all of them, and with n nothing is cut, as there are fewer twins than
      // records.
      for (const std::size_t most : {std::size_t{100}, n}) {
        std::uint64_t count = 0;
        const std::vector<Twin> got = samepositions(t.data(), n, most, count);
        EXPECT_EQ(count, want.size());
        ASSERT_EQ(got.size(), std::min(most, want.size()));
        for (std::size_t k = 0; k < got.size(); ++k) {
          EXPECT_EQ(got[k].record, want[k].record);
          EXPECT_EQ(got[k].first, want[k].first);
        }
      }
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log/log.h"
#include "core/api/api_content.h"
#include "core/api/api_download_stats.h"
#include "core/api/api_file.h"
#include "core/api/api_franchise.h"
#include "core/api/api_json.h"
#include "core/api/api_list.h"

namespace bl {
namespace {

using base::Json;

TEST(ApiJson, LenientNumbersAndTypedKeys) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> whole;
    std::optional<double> real;
  };
  const Case cases[] = {
      {"3", 3, 3.0},
      {"3.9", 3, 3.9},
      {"-3.9", -3, -3.9},
      {"\"42\"", 42, 42.0},
      {"\" 7 \"", 7, 7.0},
      {"\"2.5\"", std::nullopt, 2.5},
      {"\"abc\"", std::nullopt, std::nullopt},
      {"\"\"", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"18446744073709551615", std::nullopt, 1.8446744073709552e19},
  };
  for (const auto& c : cases) {
    Json v = Json::parse(c.json);
    EXPECT_EQ(apiInt(v), c.whole) << c.json;
    EXPECT_EQ(apiDouble(v), c.real) << c.json;
  }
  Json j = Json::parse(R"({"n":2.5,"s":"x","t":"7","z":null})");
  EXPECT_EQ(numericAt(j, "n"), 2);
  EXPECT_EQ(numericAt(j, "z"), std::nullopt);
  EXPECT_EQ(numericAt(j, "missing"), std::nullopt);
  EXPECT_THROW(numericAt(j, "t"), base::JsonTypeError);  // typed keys take no numeric texts
  EXPECT_THROW(textAt(j, "n"), base::JsonTypeError);
  EXPECT_EQ(realAt(j, "n"), 2.5);
  EXPECT_EQ(apiIntAt(j, "t"), 7);
}

TEST(ApiContent, ReadsLenientlyWithDefaults) {
  auto c = ApiContent::fromJson(Json::parse(R"({"content_id":"42","title":null,"mean_rating":"7.5",
      "runtime_minutes":95.9,"genres":[{"name":"Drama"},"Crime",{"title":"Noir","name":"x"},{}],
      "pin_label":"  New  ","total_number_of_votes":"many"})"));
  EXPECT_EQ(c.contentId, 42);
  EXPECT_EQ(c.title, "");
  EXPECT_EQ(c.contentType, "MOVIE");
  EXPECT_EQ(c.meanRating, 7.5);
  EXPECT_EQ(c.runtimeMinutes, 95);
  EXPECT_EQ(c.genres, (std::vector<std::string>{"Drama", "Crime", "Noir", ""}));
  EXPECT_EQ(c.pinLabel, "New");
  EXPECT_EQ(c.totalVotes, std::nullopt);
  EXPECT_EQ(ApiContent::fromJson(Json::parse(R"({"pin_label":"   "})")).pinLabel, std::nullopt);
  EXPECT_EQ(ApiContent::fromJson(Json::parse(R"({"pin_label":5})")).pinLabel, std::nullopt);
}

TEST(ApiContent, WrongTypesFailTheRecord) {
  for (const char* bad :
       {R"({"is_anime":"yes"})", R"({"title":3})", R"({"genres":"Drama"})", R"({"genres":[{"name":4}]})"}) {
    EXPECT_THROW(ApiContent::fromJson(Json::parse(bad)), base::JsonTypeError) << bad;
  }
}

TEST(ApiContent, DerivedGetters) {
  struct Case {
    const char* json;
    const char* label;
    int year;
    const char* rating;
  };
  const Case cases[] = {
      {R"({"content_type":"SERIES","is_anime":true,"is_asian":true})", "Anime", 0, ""},
      {R"({"content_type":"SERIES","is_asian":true})", "Asian", 0, ""},
      {R"({"content_type":"SERIES"})", "TV Show", 0, ""},
      {R"({"content_type":"MOVIE","release_date":"2019-05-01","mean_rating":7})", "Movie", 2019, "7"},
      {R"({"content_type":"ANIME","mean_rating":7.25})", "Anime", 0, "7.25"},
      {R"({"content_type":"DOCUMENTARY","release_date":"soon","mean_rating":8.0})", "DOCUMENTARY", 0, "8"},
      {R"({"content_type":"ASIAN","mean_rating":7.5})", "Asian", 0, "7.5"},
  };
  for (const auto& c : cases) {
    auto item = ApiContent::fromJson(Json::parse(c.json));
    EXPECT_EQ(item.typeLabel(), c.label) << c.json;
    EXPECT_EQ(item.year(), c.year) << c.json;
    EXPECT_EQ(item.rating(), c.rating) << c.json;
  }
  auto animeMovie = ApiContent::fromJson(Json::parse(R"({"content_type":"MOVIE","is_anime":true})"));
  EXPECT_FALSE(animeMovie.matchesSlice("movie"));
  EXPECT_TRUE(animeMovie.matchesSlice("anime"));
  EXPECT_FALSE(animeMovie.matchesSlice("asian"));
  EXPECT_TRUE(animeMovie.matchesSlice("kids"));
  EXPECT_TRUE(ApiContent::fromJson(Json::parse(R"({"content_type":"SERIES"})")).matchesSlice("series"));
}

TEST(ApiContent, ListReaderSkipsBadRowsWithOneLogLine) {
  std::vector<std::string> lines;
  base::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  Json list = Json::array();
  for (int i = 1; i <= 9; ++i) list.push_back({{"content_id", i}});
  list.insert(list.begin() + 4, Json{{"content_id", 99}, {"is_anime", "true"}});
  list.push_back("not a row");
  auto items = _contentList(&list);
  base::setLogSink(nullptr);
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[4].contentId, 5);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("[api] skipped a malformed row: ")) << lines[0];
  Json notList = Json::object();
  EXPECT_THROW(_contentList(&notList), base::JsonTypeError);
  EXPECT_TRUE(_contentList(nullptr).empty());
}

TEST(ApiList, ReadsFallbacksAndLabels) {
  auto l = ApiList::fromJson(Json::parse(R"({"id":3,"computedSubtitle":"sub","ownerUsername":"ana",
      "visibility":"public","watchedCount":"4","createdAt":"2024-03-05T10:00:00Z","previewPosters":["a","b"]})"));
  EXPECT_EQ(l.id, 3);
  EXPECT_EQ(l.description, "sub");
  EXPECT_EQ(l.owner, "ana");
  EXPECT_FALSE(l.isPrivate);
  EXPECT_EQ(l.watchedCount, std::nullopt);
  EXPECT_EQ(l.editedLabel(), "Mar 5, 2024");
  EXPECT_TRUE(ApiList::fromJson(Json::parse(R"({"visibility":"private","watched_count":2})")).isPrivate);
  EXPECT_EQ(ApiList::fromJson(Json::parse(R"({"watched_count":2})")).watchedCount, 2);
  EXPECT_EQ(ApiList::fromJson(Json::parse(R"({"updatedAt":"yesterday"})")).editedLabel(), std::nullopt);
  EXPECT_EQ(ApiList::fromJson(Json::parse(R"({"updatedAt":"2023-12-31 23:59:00"})")).editedLabel(), "Dec 31, 2023");
  EXPECT_THROW(ApiList::fromJson(Json::parse(R"({"id":"3"})")), base::JsonTypeError);
  EXPECT_THROW(ApiList::fromJson(Json::parse(R"({"previewPosters":[1]})")), base::JsonTypeError);
}

TEST(ApiListDetail, WithItemsEndsPaging) {
  auto d = ApiListDetail::fromJson(Json::parse(R"({"id":1,"content":[{"content_id":5}],"hasMore":true})"));
  EXPECT_TRUE(d.hasMore);
  ASSERT_EQ(d.items.size(), 1u);
  auto e = d.withItems({});
  EXPECT_FALSE(e.hasMore);
  EXPECT_TRUE(e.items.empty());
}

TEST(ApiFile, GroupKeysAndOptionalNumbers) {
  auto f = ApiFile::fromJson(Json::parse(R"({"id":7,"file_name":"A.mkv","file_size_bytes":1000.9,"duration":0,
      "custom_label":" ","languages":["amh"],"channel_id":12})"),
                             "1080p", "Amharic");
  EXPECT_EQ(f.resolutionLabel, "1080p");
  EXPECT_EQ(f.language, "Amharic");
  EXPECT_EQ(f.fileSizeBytes, 1000);
  EXPECT_EQ(f.duration, std::nullopt);
  EXPECT_EQ(f.customLabel, std::nullopt);
  EXPECT_EQ(f.channelId, 12);
  EXPECT_EQ(f.messageId, std::nullopt);
  EXPECT_EQ(ApiFile::fromJson(Json::parse(R"({"resolution_label":"720p"})"), "x", "y").resolutionLabel, "720p");
}

TEST(ApiDownloadStats, MonthFallsBackToWeek) {
  auto s = ApiDownloadStats::fromJson(Json::parse(R"({"week":12,"daily":[{"count":3},5,{}]})"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->month, 12);
  EXPECT_EQ(s->week, 12);
  EXPECT_EQ(s->daily, (std::vector<std::int64_t>{3, 0}));
  EXPECT_FALSE(ApiDownloadStats::fromJson(Json::array()));
}

TEST(ApiFranchise, CardAndDetail) {
  auto f = ApiFranchise::fromJson(Json::parse(R"({"id":2,"name":"Saga","entries":[{"title":"One"},{}],
      "avgRating":7.5,"startYear":1999})"));
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries[0].title, "One");
  EXPECT_EQ(f.entries[1].poster, "");
  EXPECT_EQ(f.startYear, 1999);
  EXPECT_THROW(ApiFranchise::fromJson(Json::parse(R"({"titleCount":"3"})")), base::JsonTypeError);
  EXPECT_THROW(ApiFranchise::fromJson(Json::parse(R"({"entries":["x"]})")), base::JsonTypeError);
  auto d = ApiFranchiseDetail::fromJson(Json::parse(R"({"id":2,"content":[{"content_id":1},{"content_id":2}]})"));
  EXPECT_EQ(d.items.size(), 2u);
}

}  // namespace
}  // namespace bl

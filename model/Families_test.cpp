/*
 * Checks the family table against the option lists it drives, and checks how a family, its list
 * index and its number map to each other. The first test walks every row. Its defaults and
 * codec-rule settings must name texts that exist in their lists. The video and audio codec lists
 * come from the row itself, and the other lists from a fresh OptionModel. Rule codecs and
 * core-name entries must fit the row's codec lists. The second test ties FamilyAtListIndex,
 * ListIndexOf, NumberOf and FindFamily together for every row, then probes values just outside
 * their ranges.
 */
#include "model/Families.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/OptionModel.h"

namespace velora {
namespace {

// A rule naming a text its list lacks would be skipped without a word: every text the table
// names has to be an entry of its list (the codec lists being the family's own).
TEST(FamilyTable, EveryTextTheRulesNameIsInItsList) {
    const OptionModel lists;
    for (const FamilyRow& row : FamilyTable()) {
        SCOPED_TRACE(row.name);
        const auto expectListed = [&](const ListSetting& setting) {
            // Codec texts are checked against the row's own codec lists because a fresh
            // OptionModel has no family set, so its codec lists are empty.
            const std::vector<std::string>& entries = setting.list == OptionList::VideoCodec ? row.videoCodecs
                                                      : setting.list == OptionList::AudioCodec ? row.audioCodecs
                                                                                               : lists.List(setting.list).entries;
            EXPECT_NE(std::find(entries.begin(), entries.end(), setting.text), entries.end())
                << "list " << ControlId(setting.list) << " has no \"" << setting.text << "\"";
        };
        for (const ListSetting& setting : row.defaults) expectListed(setting);
        for (const auto* rules : {&row.videoCodecRules, &row.audioCodecRules}) {
            for (const CodecRule& rule : *rules) {
                const auto& codecs = rules == &row.videoCodecRules ? row.videoCodecs : row.audioCodecs;
                // A rule with a null codec names no codec, so only its settings and fixed texts
                // are checked.
                if (rule.codec) {
                    EXPECT_NE(std::find(codecs.begin(), codecs.end(), rule.codec), codecs.end()) << rule.codec;
                }
                for (const ListSetting& setting : rule.settings) expectListed(setting);
                for (const ListSetting& setting : rule.fixed) expectListed(setting);
            }
        }
        // entry is a position in the row's codec list, so it must be below that list's size.
        for (const CoreCodecName& name : row.videoCoreNames)
            EXPECT_LT(name.entry, static_cast<int>(row.videoCodecs.size())) << name.coreName;
        for (const CoreCodecName& name : row.audioCoreNames)
            EXPECT_LT(name.entry, static_cast<int>(row.audioCodecs.size())) << name.coreName;
    }
    // The shared defaults belong to no row, so they are checked against the model's fixed lists.
    for (const ListSetting& setting : CommonFamilyDefaults())
        EXPECT_NE(lists.IndexOf(setting.list, setting.text), -1) << setting.text;
}

TEST(FamilyTable, ListIndexAndNumberMeetInOnePlace) {
    ASSERT_EQ(FamilyTable().size(), static_cast<size_t>(kFamilyCount));
    for (int index = 0; index < kFamilyCount; ++index) {
        const FamilyRow& row = FamilyTable()[static_cast<size_t>(index)];
        EXPECT_EQ(FamilyAtListIndex(index), row.family);
        EXPECT_EQ(ListIndexOf(row.family), index);
        EXPECT_EQ(FindFamily(NumberOf(row.family)), &row);
    }
    EXPECT_EQ(NumberOf(Family::Avi), 1);
    EXPECT_EQ(NumberOf(Family::CellPhone), 9);
    // List indexes run from 0 to kFamilyCount - 1, while numbers start at 1 (Avi) and reach 9
    // (CellPhone). So 9 is outside as an index, and 0 and 10 are outside as numbers.
    for (int outside : {-1, 9, 42}) EXPECT_FALSE(FamilyAtListIndex(outside).has_value()) << outside;
    for (int outside : {0, 10, -1}) EXPECT_EQ(FindFamily(outside), nullptr) << outside;
}

}  // namespace
}  // namespace velora

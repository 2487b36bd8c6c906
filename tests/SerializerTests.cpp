/*
 * Checks Serializer end to end: the text layout it writes, values coming back through memory and
 * through text, archetype files that a level refers to, the shared cache of parsed files, and what
 * happens with broken files, bad values and failed saves. Each test runs in a fixture that clears
 * the file cache before and after, so no parse survives from one test into another. Diagnostics
 * are taken from the text StderrOf returns and checked by substring, so only the quoted fragments
 * are fixed.
 */
#include "Serializer.h"

#include "EngineTestSupport.h"
#include "FileSizeLimit.h"
#include "Platform/OpenedFolder.h"
#include "ScopedSearchPath.h"
#include "Utilities/TestHelpers.h"
#include "Utilities/XmlNesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
	namespace fs = std::filesystem;
	using ::testing::HasSubstr;
	using ::testing::Not;
	using test::FileSizeLimit;

	// The macro is joined directly to "Serializer/", so it must already end in a path separator.
	const std::string kDataDir = std::string(TW_TEST_DATA_DIR) + "Serializer/";

	// EXPECT rather than ASSERT: a failed save is recorded, but whatever was written is still
	// returned, so the caller's comparison still runs.
	std::string SerializedText(const Serializer& serializer)
	{
		std::ostringstream out;
		EXPECT_TRUE(serializer.SaveToStream(out));
		return out.str();
	}

	// The name is what diagnostics quote and what the cache keys on: a second load under the same
	// name comes from the cache (see ReadersOfOneCachedFileEachReadTheirOwnType).
	bool LoadText(Serializer& serializer, const std::string& text, const std::string& name)
	{
		std::istringstream in(text);
		return serializer.LoadFromStream(in, name);
	}

	// The next value read as a T; the given default when there is none.
	template <class T>
	T ReadNext(Serializer& reader, T value = T())
	{
		// When there is nothing to read, Read leaves its argument alone, so the default passed in
		// comes back.
		reader.Read(value);
		return value;
	}

	// Every test starts with an empty file cache and the fixtures on the search paths; files a
	// test writes go to a folder of its own.
	class SerializerTest : public ::testing::Test
	{
	protected:
		// The file cache is static and shared by every Serializer, so it is cleared at both ends
		// of each test.
		void SetUp() override { Serializer::ClearFileCache(); }
		void TearDown() override { Serializer::ClearFileCache(); }

		// The fixtures folder is on the search paths for the fixture's lifetime, which is how
		// relative names such as "Levels/Canonical.xml" resolve; files a test writes go to the
		// temporary folder instead.
		const test::ScopedSearchPath fixtures{kDataDir};
		test::TempFolder folder;
	};

	using SerializerFormat = SerializerTest;
	using SerializerFiles = SerializerTest;
	using SerializerReading = SerializerTest;

	// KeepRest takes every child of the current element not yet read, including nested and unknown
	// elements, and WriteKept writes them back under the new element.
	TEST_F(SerializerFormat, KeptRestOfAnElementIsWrittenBackAsItCame)
	{
		const std::string rest = "<float name=\"Reach\">2.5</float><Crate><int name=\"n\">3</int><Unknown /></Crate>";
		std::istringstream text("<Unknown><Step><string name=\"kind\">Mystery</string>" + rest + "</Step><int>7</int></Unknown>");
		Serializer reader;
		ASSERT_TRUE(reader.LoadFromStream(text, "Kept.xml"));
		// An empty name enters the next element, whatever its tag.
		reader.EnterNode("", "");
		EXPECT_EQ(reader.ReadString(), "Mystery");
		const std::shared_ptr<const Serializer::Tree> kept = reader.KeepRest();
		// Keeping the rest also consumes it, so nothing is left to read in this element.
		EXPECT_FALSE(reader.HasMore());
		reader.LeaveNode();
		EXPECT_EQ(ReadNext<int>(reader), 7) << "the cursor stands after the element";

		Serializer writer;
		writer.EnterNode("", "Step");
		writer.Write<std::string>("kind", "Mystery");
		writer.WriteKept(*kept);
		writer.LeaveNode();
		writer.Write("n", 7);
		std::istringstream expected("<Unknown><Step><string name=\"kind\">Mystery</string>" + rest + "</Step><int name=\"n\">7</int></Unknown>");
		Serializer original;
		ASSERT_TRUE(original.LoadFromStream(expected, "KeptExpected.xml"));
		// Both sides are reserialized, so the hand-written expected text is put into the writer's
		// layout before the comparison.
		EXPECT_EQ(SerializedText(writer), SerializedText(original));
	}

	TEST_F(SerializerFormat, WritingProducesTheDocumentLayout)
	{
		// An empty serializer still saves its root element, self-closed.
		EXPECT_EQ(SerializedText(Serializer()), "<Unknown />\n");
		Serializer writer;
		writer.Write<std::string>("prevLevel", "");
		writer.EnterNode("", "Object");
		writer.EnterNode("", "Component");
		// Write returns the serializer, so calls chain; the float values check how precision and
		// large numbers are printed.
		writer.Write("third", 1.0f / 3.0f).Write("large", 1234567.0f).Write("flag", true).Write("pos", Tuple3f(1.5f, -2.0f, 0.0f));
		// A value with no name; Layout.xml fixes how it appears.
		writer.Write(nullptr, 5);
		writer.LeaveNode();
		writer.LeaveNode();
		// The first argument of EnterNode is a file reference; SkipNode leaves this element
		// without contents of its own.
		writer.EnterNode("Objects/Barrel.xml", "Object");
		writer.SkipNode();
		writer.LeaveNode();
		writer.EnterNode("", "");
		writer.LeaveNode();
		// Balanced EnterNode and LeaveNode calls bring the depth back to the root.
		EXPECT_EQ(writer.GetDepth(), 0u);
		EXPECT_EQ(SerializedText(writer), test::ReadText(kDataDir + "Layout.xml"));
	}

	TEST_F(SerializerFormat, ValuesReadBackAsWrittenInMemoryAndThroughText)
	{
		// The empty string must come back empty, not shift the later values.
		const auto written = std::make_tuple(false, -2147483647, 4294967295u, -0.5f, std::string("two words here"), std::string(),
			Tuple2i(-3, 9), Tuple2f(0.5f, -8.0f), Tuple3f(1.0f, 2.0f, 3.25f), Tuple4f(0.0f, 0.0f, 0.0f, 1.0f), Tuple4i(1, 2, 3, 4));
		// The read tuple below starts from values that differ from these (true, 0, "x"), so a Read
		// that does nothing fails the comparison.
		Serializer writer;
		std::apply([&](const auto&... value) { (writer.Write("v", value), ...); }, written);
		const std::string text = SerializedText(writer);
		// Each type is written as an element named after it, carrying the value's name.
		for (const char* type : {"bool", "int", "unsigned", "float", "string", "Tuple2i", "Tuple2f", "Tuple3f", "Tuple4f", "Tuple4i"})
			EXPECT_THAT(text, HasSubstr(std::string("<") + type + " name=\"v\""));

		Serializer reloaded;
		ASSERT_TRUE(LoadText(reloaded, text, "values.xml"));
		// SwitchToReading lets the writer's own tree be read in memory; the same loop then reads
		// it and the parsed copy.
		writer.SwitchToReading();
		for (Serializer* reader : {&writer, &reloaded})
		{
			auto read = std::make_tuple(true, 0, 0u, 0.0f, std::string("x"), std::string("x"), Tuple2i(), Tuple2f(), Tuple3f(),
				Tuple4f(), Tuple4i());
			std::apply([&](auto&... value) { (reader->Read(value), ...); }, read);
			EXPECT_EQ(read, written);
			EXPECT_FALSE(reader->HasMore());
		}
	}

	// TinyXML condenses spaces and drops blank text when it parses; strings must still come
	// back exactly as the game wrote them.
	TEST_F(SerializerFormat, StringsSurviveSaveAndLoadExactly)
	{
		// A CDATA section cannot hold "]]>": such strings are split over several sections.
		const std::vector<std::string> strings = {" padded ", "ends in one space ", "two  spaces", "   ", "\t", "line\nbreak",
			"&#x41; is not A", "<tag> & \"quotes\"", "caf\xC3\xA9", "", "  a  ]]> b ", "]]>]]]>>  ]]", "x]]>"};
		// Each string is also used as the name of the marker that follows it, so it is tried as an
		// attribute value too.
		Serializer writer;
		for (const std::string& written : strings)
			writer.Write("s", written).Write(written.c_str(), 1);
		Serializer reader;
		ASSERT_TRUE(LoadText(reader, SerializedText(writer), "strings.xml"));
		// Saving what was loaded gives the same text, so the way strings are written survives a
		// parse.
		EXPECT_EQ(SerializedText(reader), SerializedText(writer));
		for (const std::string& written : strings)
		{
			// "unset" tells a string read as empty apart from a Read that did nothing.
			std::string read = "unset";
			int marker = 0;
			reader.Read(read).Read(marker);
			EXPECT_EQ(read, written);
			EXPECT_EQ(marker, 1) << "values after \"" << written << "\" must stay in place";
		}
	}

	// Numbers in data files must not follow the user's locale, or a German desktop would
	// write "1,5" and read "1" back.
	TEST_F(SerializerFormat, NumbersUseTheClassicLocaleWhateverTheUsersIs)
	{
		// With this facet the user's locale would print 1234.5 as "1.234,5" and 1234567 with dots
		// between groups of three.
		struct CommaDecimals : std::numpunct<char>
		{
			char do_decimal_point() const override { return ','; }
			char do_thousands_sep() const override { return '.'; }
			std::string do_grouping() const override { return "\3"; }
		};
		// The global locale is replaced for the writes and the read below and restored before any
		// check, so later tests run with the previous one.
		const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
		Serializer writer;
		writer.Write("f", 1234.5f).Write("i", 1234567);
		const std::string text = SerializedText(writer);
		Serializer reader;
		const bool loaded = LoadText(reader, "<Unknown><float>2.25</float></Unknown>", "locale.xml");
		const float value = ReadNext<float>(reader);
		std::locale::global(previous);
		// Besides the dot and the missing group separators, this pins the newline and tab between
		// values.
		EXPECT_THAT(text, HasSubstr(">1234.5</float>\n\t<int name=\"i\">1234567<"));
		EXPECT_TRUE(loaded);
		EXPECT_EQ(value, 2.25f);
	}

	// Each file is loaded, saved and compared with its source, then the save is reloaded and saved
	// again; the second save must equal the first.
	TEST_F(SerializerFiles, LoadSaveLoadSaveIsStableAndCanonicalFilesSaveByteForByte)
	{
		// Archetype contents stay behind their "file" reference, so a canonical file saves as it
		// was; a hand-edited one is normalised.
		for (const auto& [name, canonical] : {std::pair{"Levels/Canonical.xml", true}, std::pair{"Levels/HandEdited.xml", false},
				 std::pair{"Groups/House.xml", true}, std::pair{"Objects/Barrel.xml", true}})
		{
			SCOPED_TRACE(name);
			Serializer first;
			ASSERT_TRUE(first.LoadFile(name));
			ASSERT_TRUE(first.SaveFile(folder.Path() + "first.xml"));
			// Only files marked canonical must come out byte for byte as they went in.
			EXPECT_EQ(folder.ReadFile("first.xml") == test::ReadText(kDataDir + name), canonical);
			Serializer second;
			ASSERT_TRUE(second.LoadFile(folder.Path() + "first.xml"));
			ASSERT_TRUE(second.SaveFile(folder.Path() + "second.xml"));
			EXPECT_EQ(folder.ReadFile("second.xml"), folder.ReadFile("first.xml"));
			// The next file starts with an empty cache, like the first, which the fixture cleared.
			Serializer::ClearFileCache();
		}
	}

	// The first value of every object of the group the reader stands in and of each object's
	// components, marked "*" where level loading's depth rule counts it as inherited.
	std::vector<std::string> WalkGroup(Serializer& level, int baseDepth)
	{
		std::vector<std::string> names;
		const auto enter = [&](int base, const std::string& indent)
		{
			// Depth is taken before and after entering. The level counted is the earlier depth if
			// entering raised it, otherwise one less than the depth after. "*" marks a level above
			// base: with base 1, an object entered from depth 2 is starred.
			const int before = static_cast<int>(level.GetDepth());
			level.EnterNode("", "");
			const int now = static_cast<int>(level.GetDepth());
			const std::string name = level.ReadString();
			names.push_back(indent + name + ((now > before ? before : now - 1) > base ? "*" : ""));
			return name;
		};
		while (level.HasMore())
		{
			// "Origin" entries are left at once; every other object has its components walked one
			// level deeper, indented.
			if (enter(baseDepth, "") != "Origin")
				while (level.HasMore())
				{
					enter(baseDepth + 1, "  ");
					level.LeaveNode();
				}
			level.LeaveNode();
		}
		return names;
	}

	TEST_F(SerializerReading, ArchetypeContentsComeFirstAndCountAsInherited)
	{
		Serializer level;
		ASSERT_TRUE(level.LoadFile("Levels/Canonical.xml"));
		// A level file begins with two string values before its groups.
		EXPECT_EQ(level.ReadString(), "Level2");
		EXPECT_EQ(level.ReadString(), "MainMenu");

		level.EnterNode("", "");
		// The first group has no file reference; the second is filled from Groups/House.xml.
		EXPECT_EQ(level.PeekValue(), nullptr);
		// Barrel's inherited Transform and Health come before its own Health.
		EXPECT_EQ(WalkGroup(level, 1), (std::vector<std::string>{"Crate", "  Transform", "  Model", "Barrel", "  Transform*",
											"  Health*", "  Health", "Origin"}));
		level.LeaveNode();

		level.EnterNode("", "");
		EXPECT_STREQ(level.PeekValue(), "Groups/House.xml");
		EXPECT_EQ(WalkGroup(level, 1),
			(std::vector<std::string>{"Wall*", "Barrel*", "  Transform*", "  Health*", "Origin*", "Chimney", "Origin"}));
		level.LeaveNode();
		EXPECT_EQ(level.GetDepth(), 0u);

	}

	TEST_F(SerializerFiles, SelfIncludingArchetypesLoadWithoutRecursion)
	{
		for (const auto& [file, chain] : {std::pair{"Objects/Self.xml", "Objects/Self.xml -> Objects/Self.xml"},
				 std::pair{"Objects/PingA.xml", "Objects/PingA.xml -> Objects/PingB.xml -> Objects/PingA.xml"}})
		{
			SCOPED_TRACE(file);
			// Clearing the cache makes each load parse the files afresh and meet the cycle.
			Serializer::ClearFileCache();
			Serializer archetype;
			bool loaded = false;
			// The reference chain is reported, yet the load succeeds.
			EXPECT_THAT(StderrOf([&] { loaded = archetype.LoadFile(file); }), HasSubstr(chain));
			EXPECT_TRUE(loaded);
		}
		Serializer self;
		ASSERT_TRUE(self.LoadFile("Objects/Self.xml"));
		EXPECT_EQ(self.ReadString(), "Self");
		self.EnterNode("", "");
		// The element that refers to the file itself reads as empty.
		EXPECT_FALSE(self.HasMore()) << "the self-reference contributes nothing";
		self.LeaveNode();
		self.EnterNode("", "");
		EXPECT_EQ(self.ReadString(), "Tag");
	}

	TEST_F(SerializerFiles, MalformedTruncatedOrMissingFilesAreErrorsNamingTheFile)
	{
		const std::string canonical = test::ReadText(kDataDir + "Levels/Canonical.xml");
		struct Case { std::string name, text, problem; };
		// The binary case gives its length, 15, to cover the four leading bytes and the
		// 11-character element.
		const Case cases[] = {
			{"truncated.xml", canonical.substr(0, canonical.size() / 2), "is not well-formed"},
			{"mismatched.xml", "<Unknown><string>1</Unknown>", "is not well-formed"},
			{"empty.xml", "", "is not well-formed"},
			{"no-element.xml", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", "holds no XML element"},
			{"binary.mdl", std::string("\x12\x41\x21\x53<Unknown />", 15), "is a binary file"},
		};
		for (const Case& test : cases)
		{
			SCOPED_TRACE(test.name);
			Serializer reader;
			const std::string diagnostics = StderrOf([&] { EXPECT_FALSE(LoadText(reader, test.text, test.name)); });
			EXPECT_THAT(diagnostics, HasSubstr("'" + test.name + "': " + test.problem));
			// A failed load leaves nothing to read.
			EXPECT_FALSE(reader.HasMore());
			Serializer retry;
			// Loading valid text under the same name works, so the failure was not kept in the
			// cache.
			EXPECT_TRUE(LoadText(retry, "<Unknown><int>3</int></Unknown>", test.name)) << "a failed load must not be cached";
		}

		// Only regular files are read: a folder, like a name such as "/dev/zero", is refused unread.
		folder.WriteFile("broken.xml", canonical.substr(0, 100));
		// A broken file on disk, a name found nowhere on the search paths, and a folder.
		for (const auto& [path, problem] : {std::pair{folder.Path() + "broken.xml", "is not well-formed"},
				 std::pair{std::string("Levels/Nowhere.xml"), "not a readable file"}, std::pair{folder.Path(), "not a readable file"}})
		{
			Serializer reader;
			const std::string diagnostics = StderrOf([&] { EXPECT_FALSE(reader.LoadFile(path)); });
			EXPECT_THAT(diagnostics, HasSubstr(path));
			EXPECT_THAT(diagnostics, HasSubstr(problem));
		}
	}

	TEST_F(SerializerReading, ReadingPastTheEndKeepsTheDefaultAndSaysWhere)
	{
		Serializer reader;
		ASSERT_TRUE(LoadText(reader, "<Unknown><Object><float name=\"a\">1</float></Object><int>4</int></Unknown>", "short.xml"));
		// b starts at 9 and notAValue at 5, so a missing or mistyped read shows as an unchanged
		// value.
		float a = 0, b = 9;
		int after = 0, notAValue = 5;
		const std::string diagnostics = StderrOf([&]
		{
			reader.EnterNode("", "");
			// Object holds one float, so a is 1 and the read into b is reported as missing.
			reader.Read(a).Read(b);
			// An element that is not there reads as empty, and its LeaveNode keeps the walk aligned.
			reader.EnterNode("", "");
			EXPECT_FALSE(reader.HasMore());
			reader.Read(b);
			reader.LeaveNode();
			reader.LeaveNode();
			reader.Read(after);
			// A value where an element was expected, and an element where a value was.
			reader.Rewind();
			reader.Read(notAValue);
			reader.EnterNode("", "");
			reader.LeaveNode();
			reader.EnterNode("", "");
			reader.LeaveNode();
			reader.LeaveNode();
		});
		EXPECT_EQ(a, 1.0f);
		EXPECT_EQ(b, 9.0f);
		EXPECT_EQ(after, 4);
		EXPECT_EQ(notAValue, 5);
		for (const char* problem : {"'short.xml'", "value 2 of 'Object' (float) is missing",
				 "no element where element 2 of 'Object' was expected", "value 1 of 'Unknown' (int) is an element",
				 "value 2 of 'Unknown' stands where an element was expected", "never entered"})
			EXPECT_THAT(diagnostics, HasSubstr(problem));
	}

	TEST_F(SerializerReading, UnreadableValuesKeepTheDefault)
	{
		Serializer reader;
		ASSERT_TRUE(LoadText(reader,
							 "<Unknown><int name=\"count\">abc</int><bool name=\"flag\">1</bool><float name=\"speed\">fast</float>"
							 "<Tuple3f name=\"pos\">1 2</Tuple3f><unsigned name=\"huge\">99999999999</unsigned>"
							 "<int name=\"partial\">4.5</int></Unknown>",
							 "bad-values.xml"));
		// Defaults stay unless a value reads; "4.5" gives 4 into an int, and its trailing text is
		// still reported.
		auto read = std::make_tuple(-1, true, 3.0f, Tuple3f(7, 8, 9), 5u, -1);
		const std::string diagnostics = StderrOf([&] { std::apply([&](auto&... value) { (reader.Read(value), ...); }, read); });
		// A half-read tuple must not leak into the destination; like a stream extraction, text
		// after a number is ignored, but said.
		EXPECT_EQ(read, std::make_tuple(-1, true, 3.0f, Tuple3f(7, 8, 9), 5u, 4));
		for (const char* name : {"'count'", "'flag'", "'speed'", "'pos'", "'huge'", "'partial'", "'bad-values.xml'"})
			EXPECT_THAT(diagnostics, HasSubstr(name));
	}

	// Every object made from a cached archetype reads its values again: one line per value.
	TEST_F(SerializerReading, AValueWithTextAfterItKeepsWhatWasReadAndIsReportedOnce)
	{
		// Unsigned from "0.5" reads 0; "12abc" reads 12; four numbers for a Tuple3f give the first
		// three. Spaces around "2.5" and "true" for a bool are not reported.
		const std::string document = "<Unknown><float name=\"grace\">0.5</float><int name=\"count\">12abc</int>"
			"<Tuple3f name=\"pos\">1 2 3 4</Tuple3f><float name=\"speed\"> 2.5 </float><bool name=\"flag\">true</bool>"
			"<unsigned name=\"whole\">500</unsigned></Unknown>";
		auto read = std::make_tuple(7u, 0, Tuple3f(), 0.0f, false, 0u);
		std::string firstDiagnostics;
		// The second Serializer loads under the same name, so it reads from the cache and must add
		// no diagnostics.
		for (int reader = 0; reader < 2; ++reader)
		{
			Serializer serializer;
			ASSERT_TRUE(LoadText(serializer, document, "trailing.xml"));
			const std::string diagnostics = StderrOf([&] { std::apply([&](auto&... value) { (serializer.Read(value), ...); }, read); });
			EXPECT_EQ(read, std::make_tuple(0u, 12, Tuple3f(1, 2, 3), 2.5f, true, 500u));
			if (reader == 0)
				firstDiagnostics = diagnostics;
			else
				EXPECT_EQ(diagnostics, "") << "the second reader of the cached file";
		}
		for (const char* reported : {"'trailing.xml'", "value 1 'grace' of 'Unknown' reads \"0.5\"", "'count'", "'pos'"})
			EXPECT_THAT(firstDiagnostics, HasSubstr(reported));
		for (const char* whole : {"'speed'", "'flag'", "'whole'"})
			EXPECT_THAT(firstDiagnostics, Not(HasSubstr(whole)));
	}

	// Converting a cached node in place would let the first reader's type decide what the
	// second reader's bytes mean.
	TEST_F(SerializerReading, ReadersOfOneCachedFileEachReadTheirOwnType)
	{
		// All three load "shared.xml"; the second and third succeed only through the cache.
		Serializer first, second, third;
		ASSERT_TRUE(LoadText(first, "<Unknown><float name=\"v\">2.5</float></Unknown>", "shared.xml"));
		std::istringstream nothing;
		// A stream in a failed state holds nothing, so a successful load can only come from the
		// cache.
		nothing.setstate(std::ios::failbit);
		ASSERT_TRUE(second.LoadFromStream(nothing, "shared.xml")) << "the second load must come from the cache";
		ASSERT_TRUE(third.LoadFile("shared.xml"));
		// The same cached "2.5" reads as int 2, float 2.5 and string "2.5", each according to its
		// own reader.
		EXPECT_EQ(ReadNext<int>(first), 2);
		EXPECT_EQ(ReadNext<float>(second), 2.5f);
		EXPECT_EQ(ReadNext<std::string>(third), "2.5");
		// Writing while in reading mode is reported by name.
		EXPECT_THAT(StderrOf([&] { third.Write("extra", 1); }), HasSubstr("'extra' written while reading"));
	}

	TEST_F(SerializerFiles, CacheHoldsAFileUntilClearedOrSavedOver)
	{
		const std::string path = folder.Path() + "cached.xml";
		const auto valueIn = [&path]
		{
			Serializer reader;
			EXPECT_TRUE(reader.LoadFile(path));
			// -1 shows a load that left nothing to read.
			return ReadNext(reader, -1);
		};
		folder.WriteFile("cached.xml", "<Unknown><int>1</int></Unknown>");
		EXPECT_EQ(valueIn(), 1);
		folder.WriteFile("cached.xml", "<Unknown><int>2</int></Unknown>");
		EXPECT_EQ(valueIn(), 1) << "a parsed file is not reread";
		Serializer::ClearFileCache();
		EXPECT_EQ(valueIn(), 2);

		Serializer writer;
		writer.Write("v", 3);
		// Saving over a cached path drops its parse, so the next load reads the new file.
		ASSERT_TRUE(writer.SaveFile(path));
		EXPECT_EQ(valueIn(), 3) << "saving must drop the stale parse";
	}

	TEST_F(SerializerFiles, FailedSaveReportsAndLeavesTheOldFile)
	{
		const std::string target = folder.Path() + "level.xml";
		folder.WriteFile("level.xml", "old level");
		Serializer writer;
		writer.Write("v", 1);
		const std::string diagnostics = StderrOf([&]
		{
			// The disk fails to take the new file.
			const OpenedFolder::DiskCalls system = OpenedFolder::diskCalls;
			// The replacement flush fails with EIO, as a disk might.
			OpenedFolder::diskCalls.flush = [](int) { errno = EIO; return -1; };
			EXPECT_FALSE(writer.SaveFile(target));
			OpenedFolder::diskCalls = system;
			// A save into a folder that does not exist fails and must not create that folder.
			EXPECT_FALSE(writer.SaveFile(folder.Path() + "missing/level.xml"));
		});
		EXPECT_EQ(folder.ReadFile("level.xml"), "old level");
		EXPECT_THAT(diagnostics, HasSubstr(target));
		EXPECT_FALSE(fs::exists(folder.Path() + "missing"));
	}

	TEST_F(SerializerFiles, SaveWhoseLastWriteFailsReportsAndLeavesTheOldFile)
	{
		const std::string target = folder.Path() + "level.xml";
		folder.WriteFile("level.xml", "old level");
		Serializer writer;
		for (int value = 0; value < 2000; ++value)
			writer.Write("v", value);
		const std::string diagnostics = StderrOf([&]
		{
			// The document is far larger than the limit: its last writes fail, as on a full disk.
			const FileSizeLimit limit(4096);
			EXPECT_FALSE(writer.SaveFile(target));
		});
		EXPECT_EQ(folder.ReadFile("level.xml"), "old level");
		EXPECT_THAT(diagnostics, HasSubstr(target));
		// Only the old level.xml remains, so the save left no temporary file beside it.
		EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1) << "a temporary file was left";
	}

	// TinyXML's parser and the loader recurse once per level: past the limit a file is refused
	// before either sees it, whatever the nesting hides in.
	TEST_F(SerializerFiles, FilesNestedTooDeeplyAreRefusedNamingTheFile)
	{
		const auto nested = [](std::size_t depth, const std::string& inside)
		{
			std::string text;
			for (std::size_t level = 0; level < depth; ++level)
				text += "<Unknown>";
			text += inside;
			for (std::size_t level = 0; level < depth; ++level)
				text += "</Unknown>";
			return text;
		};
		// A comment, a CDATA section and attributes holding '>' and quotes look like tags without
		// being elements; at the limit the file must still load, so the depth count must ignore
		// them.
		const std::string hidden = "<!-- <a><a><a> --><![CDATA[<a><a>]]><a x=\"a>b\" y='\"' />";
		const struct { std::size_t depth; std::string inside; bool loads; } cases[] = {{tw::kMaxXmlNesting - 1, "<int>1</int>", true},
			{tw::kMaxXmlNesting, std::string(300, 'x') + hidden, true}, {tw::kMaxXmlNesting + 1, "", false}, {20'000, "", false},
			{1'000'000, "", false}};
		for (const auto& [depth, inside, loads] : cases)
		{
			// Every case loads as "deep.xml", so without clearing, later cases would come from the
			// cache.
			Serializer::ClearFileCache();
			Serializer reader;
			const std::string diagnostics = StderrOf([&] { EXPECT_EQ(LoadText(reader, nested(depth, inside), "deep.xml"), loads) << depth; });
			// Only refused files may carry the nesting message.
			EXPECT_EQ(diagnostics.find("'deep.xml': nests its elements more than 256 deep") != std::string::npos, !loads) << depth;
		}
	}

	TEST_F(SerializerReading, ValuesWhereLoopsExpectElementsAreSkippedOnceEach)
	{
		Serializer reader;
		ASSERT_TRUE(LoadText(reader,
			"<Unknown><string name=\"stray\">a</string><Object><int>1</int></Object><int>2</int><int>3</int>"
			"<Object><int>4</int></Object><string name=\"last\">b</string></Unknown>", "stray.xml"));
		std::vector<int> entered;
		const std::string diagnostics = StderrOf([&]
		{
			// NextElement moves past each value it meets, reporting it; the guard ends the loop if
			// it never moves on.
			for (int guard = 0; reader.NextElement() && guard < 10; ++guard)
			{
				reader.EnterNode("", "");
				entered.push_back(ReadNext(reader, -1));
				reader.LeaveNode();
			}
			// Entering a value steps past it too: the element expected reads as empty.
			reader.Rewind();
			reader.EnterNode("", "");
			EXPECT_FALSE(reader.HasMore());
			reader.LeaveNode();
			reader.EnterNode("", "");
			// The next EnterNode reaches the first Object, which holds 1.
			EXPECT_EQ(ReadNext(reader, -1), 1);
		});
		EXPECT_EQ(entered, (std::vector<int>{1, 4}));
		const std::string skipped = "stands where an element was expected";
		std::size_t count = 0;
		for (std::size_t at = diagnostics.find(skipped); at != std::string::npos; at = diagnostics.find(skipped, at + 1))
			++count;
		EXPECT_EQ(count, 5u) << diagnostics;
		for (const char* named : {"'stray.xml': value 1 'stray' of 'Unknown'", "value 3 of 'Unknown'", "value 6 'last' of 'Unknown'"})
			EXPECT_THAT(diagnostics, HasSubstr(named));
	}
}

#include "HTMLEngine/ScriptWatchdog.h"
#include "HtmlTestPage.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
	class ScriptWatchdogThread : public test::HtmlTest
	{
	};

	// The ids of this process's threads that bear the name.
	std::vector<pid_t> ThreadsNamed(const std::string& name)
	{
		std::vector<pid_t> named;
		for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
		{
			std::ifstream comm(task.path() / "comm");
			std::string taskName;
			if (std::getline(comm, taskName) && taskName == name)
				named.push_back(static_cast<pid_t>(std::stoi(task.path().filename().string())));
		}
		return named;
	}

	// The name tells the watchdog's own thread from the game's in a debugger and in /proc: the game
	// thread that started it keeps its name, and so do the threads the game starts after.
	TEST_F(ScriptWatchdogThread, BearsItsNameAlone)
	{
		if (!std::filesystem::exists("/proc/self/task"))
			GTEST_SKIP() << "/proc is not mounted: the threads' names cannot be read";
		Load("<body><script>record('ran')</script></body>");
		ASSERT_EQ(Recorded(), std::vector<std::string>{"ran"});
		const std::vector<pid_t> named = ThreadsNamed(ScriptWatchdog::kThreadName);
		EXPECT_EQ(named.size(), 1u);
		EXPECT_THAT(named, ::testing::Not(::testing::Contains(gettid()))) << "the thread that started the watchdog bears its name";
	}
}

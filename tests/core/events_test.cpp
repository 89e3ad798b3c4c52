// The event bus: call order, duplicate subscriptions, changes of the list during a call, handler
// equality, the registry and the call journal.
#include "core/events.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Norvik::Event;
using Norvik::Events;
using Norvik::Handler;

// A listener that writes its tag into a shared trace whenever one of its methods runs.
struct Listener {
  // Not owned. Several listeners write to the same vector, so its order is the order of the calls
  // across all of them.
  std::vector<std::string>* trace = nullptr;
  std::string tag;
  Event<>* event = nullptr;  // for handlers that change the list while it is called

  void OnA() { trace->push_back(tag + ".A"); }
  void OnB() { trace->push_back(tag + ".B"); }
  void OnValue(int v) { trace->push_back(tag + ":" + std::to_string(v)); }
  // The handler is built afresh here; removal works because handlers compare by target and method,
  // not by identity.
  void RemoveSelf() {
    trace->push_back(tag + ".RemoveSelf");
    *event = *event - Handler<>(this, &Listener::RemoveSelf);
  }
};

// A free function has no target to carry the trace, so it goes through this global, which must be
// set before FreeHandler runs.
std::vector<std::string>* g_freeTrace = nullptr;
void FreeHandler() {
  g_freeTrace->push_back("free");
}

TEST(EventBus, HandlersRunFromTheLastSubscribedToTheFirst) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"}, b{&trace, "b"};
  Event<> e("Test");
  e = e + Handler<>(&a, &Listener::OnA);
  e = e + Handler<>(&b, &Listener::OnA);
  e.Call();
  EXPECT_EQ(trace, (std::vector<std::string>{"b.A", "a.A"}));
}

TEST(EventBus, OperatorsYieldTheSameEventObject) {
  Listener a;
  Event<> e("Test");
  // The operators change the event in place and return it, so the form e = e + h assigns the event
  // to itself and must leave the list intact.
  EXPECT_EQ(&(e + Handler<>(&a, &Listener::OnA)), &e);
  EXPECT_EQ(&(e - Handler<>(&a, &Listener::OnA)), &e);
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

TEST(EventBus, DuplicateSubscriptionIsReportedOnceAndRunsTwice) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"};
  Event<> e("PlayerDied");
  // Captured before the first subscription, so that the first can be shown to log nothing and the
  // second exactly one entry.
  Engine::LogCapture log;
  e = e + Handler<>(&a, &Listener::OnA);
  EXPECT_EQ(log.Entries().size(), 0u);
  e = e + Handler<>(&a, &Listener::OnA);
  // Asserted rather than expected, because the next lines index the first entry.
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, Engine::LogLevel::Exception);
  EXPECT_EQ(log.Entries()[0].message, "Event duplicate subscription detected: PlayerDied");

  // The duplicate is logged at Exception level but still added, so one call reaches the listener
  // twice.
  e.Call();
  EXPECT_EQ(trace.size(), 2u);
  // One unsubscription leaves one copy.
  e = e - Handler<>(&a, &Listener::OnA);
  trace.clear();
  e.Call();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.A"}));
}

TEST(EventBus, HandlersAreEqualByTargetAndMethod) {
  Listener a, b;
  EXPECT_EQ(Handler<>(&a, &Listener::OnA), Handler<>(&a, &Listener::OnA));
  EXPECT_NE(Handler<>(&a, &Listener::OnA), Handler<>(&a, &Listener::OnB));
  EXPECT_NE(Handler<>(&a, &Listener::OnA), Handler<>(&b, &Listener::OnA));
  EXPECT_EQ(Handler<>(&FreeHandler), Handler<>(&FreeHandler));
  EXPECT_NE(Handler<>(&FreeHandler), Handler<>(&a, &Listener::OnA));

  // A freshly made handler removes the earlier subscription, and only that one.
  std::vector<std::string> trace;
  a.trace = b.trace = &trace;
  a.tag = "a";
  b.tag = "b";
  Event<> e("Test");
  e.Subscribe(&a, &Listener::OnA);
  e.Subscribe(&b, &Listener::OnA);
  e.Subscribe(&a, &Listener::OnB);
  e = e - Handler<>(&a, &Listener::OnA);
  e.Call();
  // After the removal b.OnA and a.OnB remain, and the newer a.OnB runs first.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.B", "b.A"}));
}

TEST(EventBus, RemovingAHandlerThatIsNotSubscribedDoesNothing) {
  Listener a;
  Event<> e("Test");
  Engine::LogCapture log;
  e = e - Handler<>(&a, &Listener::OnA);
  e.Call();  // no subscribers: nothing happens
  EXPECT_EQ(e.SubscriberCount(), 0u);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(EventBus, AHandlerRemovingItselfLetsEveryOtherRunOnce) {
  std::vector<std::string> trace;
  Event<> e("Test");
  Listener first{&trace, "first", &e}, self{&trace, "self", &e}, last{&trace, "last", &e};
  e.Subscribe(&first, &Listener::OnA);
  e.Subscribe(&self, &Listener::RemoveSelf);
  e.Subscribe(&last, &Listener::OnA);
  e.Call();
  // The handler that removes itself sits in the middle: the older one after it must not be
  // skipped, nor the newer one before it run again.
  EXPECT_EQ(trace, (std::vector<std::string>{"last.A", "self.RemoveSelf", "first.A"}));
  trace.clear();
  e.Call();
  EXPECT_EQ(trace, (std::vector<std::string>{"last.A", "first.A"}));
}

TEST(EventBus, RemovalOfOthersDuringACallSkipsThemAndRunsTheRestOnce) {
  // Handlers are called newest first; the newest removes two older ones, one above and one below
  // the position the walk will visit next.
  std::vector<std::string> trace;
  Event<> e("Test");
  Listener l0{&trace, "0"}, l1{&trace, "1"}, l2{&trace, "2"}, l3{&trace, "3"};
  // Stands for a handler that edits the list on behalf of others. It stays subscribed, so it runs
  // in the second call as well.
  struct Remover {
    Event<>* event;
    Listener *x, *y;
    std::vector<std::string>* trace;
    void Run() {
      trace->push_back("remover");
      event->Unsubscribe(x, &Listener::OnA);
      event->Unsubscribe(y, &Listener::OnA);
    }
  } remover{&e, &l0, &l2, &trace};
  e.Subscribe(&l0, &Listener::OnA);
  e.Subscribe(&l1, &Listener::OnA);
  e.Subscribe(&l2, &Listener::OnA);
  e.Subscribe(&l3, &Listener::OnA);
  e.Subscribe(&remover, &Remover::Run);
  e.Call();
  // Subscribed as 0, 1, 2, 3, remover. With 0 and 2 taken out by the first handler to run, 3 and
  // then 1 are left, each once.
  EXPECT_EQ(trace, (std::vector<std::string>{"remover", "3.A", "1.A"}));
  EXPECT_EQ(e.SubscriberCount(), 3u);
  trace.clear();
  // The remover now unsubscribes handlers that are already gone, which must change nothing.
  e.Call();
  EXPECT_EQ(trace, (std::vector<std::string>{"remover", "3.A", "1.A"}));
}

TEST(EventBus, AHandlerSubscribedDuringACallRunsFromTheNextCallOn) {
  std::vector<std::string> trace;
  Event<> e("Test");
  Listener late{&trace, "late"};
  struct Adder {
    Event<>* event;
    Listener* late;
    bool added = false;
    void Run() {
      // Without this guard the second call would add another 65 handlers.
      if (added) return;
      added = true;
      // Enough subscriptions to move the list while it is being walked.
      *event = *event + Handler<>(late, &Listener::OnA);
      for (int i = 0; i < 64; ++i) event->Subscribe(&FreeHandler);
    }
  } adder{&e, &late};
  g_freeTrace = &trace;
  // The 64 subscriptions of the same free function are duplicates after the first, and each
  // duplicate is reported; the capture collects those reports.
  Engine::LogCapture log;
  e.Subscribe(&adder, &Adder::Run);
  e.Call();
  EXPECT_TRUE(trace.empty());
  e.Call();
  // 64 free handlers plus the late listener; the adder itself writes nothing to the trace.
  EXPECT_EQ(trace.size(), 65u);
  EXPECT_EQ(trace.back(), "late.A");  // the oldest of the new ones runs last
}

TEST(EventBus, OneArgumentEventsPassTheirArgumentToEveryHandler) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"}, b{&trace, "b"};
  Event<int> e("SwapWeaponRequested");
  e = e + Handler<int>(&a, &Listener::OnValue);
  e = e + Handler<int>(&b, &Listener::OnValue);
  e.Call(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"b:3", "a:3"}));

  Event<int, float, bool> three("Three");
  float seen = 0;
  struct Sink {
    float* seen;
    void On(int i, float f, bool flag) { *seen = flag ? static_cast<float>(i) + f : 0; }
  } sink{&seen};
  three.Subscribe(&sink, &Sink::On);
  // 2 + 0.5 comes out only if all three arguments arrive; a lost flag would give 0.
  three.Call(2, 0.5f, true);
  EXPECT_FLOAT_EQ(seen, 2.5f);
}

TEST(EventBus, ADerivedTargetWithABaseMethodIsOneHandler) {
  struct Panel : Listener {
    int own = 0;
  };
  std::vector<std::string> trace;
  Panel p;
  p.trace = &trace;
  p.tag = "panel";
  Event<> e("Test");
  e.Subscribe(&p, &Listener::OnA);
  e.Call();
  EXPECT_EQ(trace, (std::vector<std::string>{"panel.A"}));
  // The pointer is a Panel but the method belongs to Listener. This handler must equal the one
  // made by Subscribe, or nothing would be removed.
  e.Unsubscribe(Handler<>(&p, &Listener::OnA));
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

TEST(EventRegistry, HoldsTheSixtyOneEventsInDeclarationOrderNamedAfterTheirFields) {
  const auto& all = Events::All();
  // Asserted first because a fixed index is read below.
  ASSERT_EQ(all.size(), 61u);
  EXPECT_EQ(all.front()->Name(), "ApplicationPaused");
  EXPECT_EQ(all.back()->Name(), "ZombieHeadshot");
  // A name must match its field letter for letter, so renaming a field means updating these
  // strings too.
  EXPECT_EQ(Events::GameCompletd.Name(), "GameCompletd");
  EXPECT_EQ(Events::GameCompletdRequested.Name(), "GameCompletdRequested");
  EXPECT_EQ(Events::PlayerFinishGreandeThrow.Name(), "PlayerFinishGreandeThrow");
  EXPECT_EQ(Events::ZobmieKilled.Name(), "ZobmieKilled");
  EXPECT_EQ(all[22], &Events::SwapWeaponRequested);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i]->Name(), all[j]->Name());
}

TEST(EventRegistry, RegistryFieldsTakeTheStoredBackResultOfTheOperators) {
  std::vector<std::string> trace;
  Listener a{&trace, "a"};
  Events::PlayerBuyHP = Events::PlayerBuyHP + Handler<>(&a, &Listener::OnA);
  Events::PlayerBuyHP.Call();
  // Registry events outlive the test while the listener and trace are locals, so leaving the
  // handler subscribed would leave it pointing at dead objects.
  Events::PlayerBuyHP = Events::PlayerBuyHP - Handler<>(&a, &Listener::OnA);
  Events::PlayerBuyHP.Call();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.A"}));
}

TEST(EventJournal, RecordsEveryCallInOrderAndDrainsOnce) {
  // The journal is shared by all events in the process; clearing it drops calls recorded by
  // earlier tests.
  Norvik::EventJournal::Clear();
  Events::SceneLoaded.Call();
  Events::GamePaused.Call();
  Events::SwapWeaponRequested.Call(1);
  std::vector<std::string_view> names;
  // Drain returns how many names were lost to overflow, here none, and not how many it delivered.
  EXPECT_EQ(Norvik::EventJournal::Drain(names), 0u);
  EXPECT_EQ(names, (std::vector<std::string_view>{"SceneLoaded", "GamePaused", "SwapWeaponRequested"}));
  // Emptied so that the check below sees only what the second drain delivers.
  names.clear();
  Norvik::EventJournal::Drain(names);
  EXPECT_TRUE(names.empty());
}

TEST(EventJournal, KeepsTheMostRecentNamesWhenFull) {
  Norvik::EventJournal::Clear();
  Events::SceneLoaded.Call();
  // With SceneLoaded before it, this makes Capacity + 1 calls, so exactly one name, the oldest, is
  // pushed out.
  for (size_t i = 0; i < Norvik::EventJournal::Capacity; ++i) Events::PlayerFire.Call();
  std::vector<std::string_view> names;
  EXPECT_EQ(Norvik::EventJournal::Drain(names), 1u);
  ASSERT_EQ(names.size(), Norvik::EventJournal::Capacity);
  EXPECT_EQ(names.front(), "PlayerFire");
}

}  // namespace

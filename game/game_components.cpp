/*
 * Ties the type names used in scene and template data to component classes, and works out the list
 * of scenes handed to the engine. At startup the registration runs on the engine's registry
 * service before the first scene loads, since the names in that scene have to resolve to classes
 * by then. The two list functions read the current BuildSettings, so those must be installed
 * before either is called. One hands back the configured list itself; the other extends a copy and
 * leaves the settings as they were.
 */
#include "game/game_components.h"

#include <algorithm>

#include "engine/io/component_registry.h"
#include "game/app/build_settings.h"
#include "game/app/scene_link.h"
#include "game/dev/test_ad_mob.h"
#include "game/dev/test_blood.h"
#include "game/dev/test_youtube_window.h"
#include "game/dev/toy_box.h"
#include "game/pet/animation_event_handler.h"
#include "game/pet/auto_scroller.h"
#include "game/pet/ball_game.h"
#include "game/pet/ball_object.h"
#include "game/pet/custom_can.h"
#include "game/pet/destructable_rigid_body.h"
#include "game/pet/door_object.h"
#include "game/pet/pet.h"
#include "game/pet/pop_ball.h"
#include "game/pet/popup_custom.h"
#include "game/pet/rigidbody_drag.h"
#include "game/pet/scroll_rect_handler.h"
#include "game/pet/view_pet_custom_part.h"
#include "game/pet/view_pet_name.h"
#include "game/pet/wash_object.h"
#include "game/scenes/scene_create.h"
#include "game/scenes/scene_game.h"
#include "game/scenes/scene_title.h"
#include "game/services/popup_cross_promotion.h"
#include "game/services/popup_youtube_window.h"
#include "game/services/youtube_slot.h"
#include "game/splash_screen.h"
#include "game/ui/animator_auto_play.h"
#include "game/ui/back_manager.h"
#include "game/ui/btn_enable.h"
#include "game/ui/localizing_label.h"
#include "game/ui/localizing_object.h"
#include "game/ui/notice.h"
#include "game/ui/popup_ask.h"
#include "game/ui/popup_ending.h"
#include "game/ui/popup_exit.h"
#include "game/ui/popup_gift.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_reset.h"
#include "game/ui/sound_board.h"
#include "game/ui/toggled_objects.h"
#include "game/ui/ui_bar.h"
#include "game/ui/ui_title_eye.h"

namespace game {

// The string is the contract with the data and the template argument is the code side, so a class
// can be renamed without touching scene files as long as its string stays. A new component needs
// both its include above and a line here; without the line this function leaves its name unknown
// to the registry.
void RegisterGameComponents(engine::ComponentRegistry& registry) {
  registry.Register<SplashScreen>("SplashScreen");
  registry.Register<SceneLink>("SceneLink");
  registry.Register<PopupManager>("PopupManager");
  registry.Register<BackManager>("BackManager");
  registry.Register<UIBar>("UIBar");
  registry.Register<BtnEnable>("BtnEnable");
  registry.Register<ToggledObjects>("ToggledObjects");
  registry.Register<UITitleEye>("UITitleEye");
  registry.Register<AnimatorAutoPlay>("AnimatorAutoPlay");
  registry.Register<SoundBoard>("SoundBoard");
  registry.Register<Pet>("Pet");
  registry.Register<AnimationEventHandler>("AnimationEventHandler");
  registry.Register<ViewPetCustomPart>("ViewPetCustomPart");
  registry.Register<ViewPetName>("ViewPetName");
  registry.Register<WashObject>("WashObject");
  registry.Register<BallGame>("BallGame");
  registry.Register<BallObject>("BallObject");
  registry.Register<DoorObject>("DoorObject");
  registry.Register<PopBall>("PopBall");
  registry.Register<SceneGame>("SceneGame");
  registry.Register<ScrollRectHandler>("ScrollRectHandler");
  registry.Register<AutoScroller>("AutoScroller");
  registry.Register<PopupCrossPromotion>("PopupCrossPromotion");
  registry.Register<PopupYoutubeWindow>("PopupYoutubeWindow");
  registry.Register<YoutubeSlot>("YoutubeSlot");
  registry.Register<TestYoutubeWindow>("TestYoutubeWindow");
  registry.Register<TestAdMob>("TestAdMob");
  registry.Register<DestructableRigidBody>("DestructableRigidBody");
  registry.Register<RigidbodyDrag>("RigidbodyDrag");
  registry.Register<RigidbodyDragSpring>("RigidbodyDragSpring");
  registry.Register<TestBlood>("TestBlood");
  registry.Register<ToyBox>("ToyBox");
  registry.Register<PopupCustom>("PopupCustom");
  registry.Register<CustomCan>("CustomCan");
  registry.Register<PopupEnding>("PopupEnding");
  registry.Register<SceneTitle>("SceneTitle");
  registry.Register<SceneCreate>("SceneCreate");
  registry.Register<LocalizingObject>("LocalizingObject");
  registry.Register<LocalizingLabel>("LocalizingLabel");
  registry.Register<Notice>("Notice");
  registry.Register<PopupAsk>("PopupAsk");
  registry.Register<PopupExit>("PopupExit");
  registry.Register<PopupGift>("PopupGift");
  registry.Register<PopupReset>("PopupReset");
}

// The result is a reference into the settings, not a copy; a caller that wants a different list
// copies it first, as BuildListWith does.
const std::vector<std::string>& BuildList() {
  return BuildSettings::Current().scenes;
}

std::vector<std::string> BuildListWith(const std::string& scene) {
  std::vector<std::string> scenes = BuildList();
  // The search keeps a scene from being listed twice, and appending leaves the positions of the
  // others alone: {"A", "B"} with "B" stays {"A", "B"}, while "C" gives {"A", "B", "C"}. The match
  // is exact, so a name that differs only in case counts as new.
  if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
  return scenes;
}

}  // namespace game

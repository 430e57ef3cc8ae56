#include "ui/menu_pause.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/rect_transform.h"

namespace sl {

void MenuPause::Awake() {
    if (!toggle) toggle = gameObject().GetComponent<Toggle>();
    if (!image) image = gameObject().GetComponent<Image>();
    if (Toggle* t = toggle.get()) {
        Ref<MenuPause> self(this);
        t->onValueChanged.push_back([self](bool) {
            if (MenuPause* m = self.get()) m->OnMenuStatusChange();
        });
    }
}

void MenuPause::Start() {
    // The texture is read once here; the hit test needs its pixels.
    const Image* img = image.get();
    readable_ =
        img && img->sprite && img->sprite->texture && !img->sprite->texture->Pixels().empty();
    if (!readable_) Log::Error("This script need an Image with a readbale Texture2D to work.");
    // The pointer router then sends a pointer on a clear part of the image to what is below.
    if (readable_) image->alphaHitTestMinimumThreshold = kAlphaHitThreshold;
}

float MenuPause::MasterVolume() const {
    const AudioListener* l = engine().FindObjectOfType<AudioListener>();
    return l ? l->volume : 1;
}

void MenuPause::SetMasterVolume(float v) {
    if (AudioListener* l = engine().FindObjectOfType<AudioListener>()) l->volume = v;
}

void MenuPause::MenuOn() {
    timeScaleRef = engine().time().timeScale;
    volumeRef = MasterVolume();
    engine().time().timeScale = 0;
    SetMasterVolume(0);
    paused = true;
}

void MenuPause::MenuOff() {
    engine().time().timeScale = timeScaleRef;
    SetMasterVolume(volumeRef);
    paused = false;
}

void MenuPause::OnMenuStatusChange() {
    // `paused` guards against remembering the menu's own time scale of 0.
    bool on = toggle && toggle->isOn();
    if (on && !paused)
        MenuOn();
    else if (!on && paused)
        MenuOff();
}

bool MenuPause::AcceptsPointerAt(Vec2 canvasPoint) const {
    const Image* img = image.get();
    const RectTransform* rect = gameObject().GetComponent<RectTransform>();
    if (!readable_ || !img || !rect) return false;
    if (!rect->ContainsCanvasPoint(canvasPoint)) return false;
    return img->IsRaycastLocationValid(canvasPoint);
}

void MenuPause::DescribeActions(ActionList& a) const {
    a.Add("MenuOn", &MenuPause::MenuOn);
    a.Add("MenuOff", &MenuPause::MenuOff);
    a.Add("OnMenuStatusChange", &MenuPause::OnMenuStatusChange);
}

void MenuPause::VisitFields(FieldVisitor& v) const {
    v("timeScaleRef", timeScaleRef);
    v("volumeRef", volumeRef);
    v("paused", paused);
}

void MainMenu::Awake() {
    if (!menuPause) menuPause = gameObject().GetComponentInChildren<MenuPause>(true);
    // Other code looks for the scene's input event object by this name.
    if (!engine().Find("EventSystem")) engine().CreateObject("EventSystem");
}

void MainMenu::SceneLoad() {
    if (MenuPause* m = menuPause.get()) m->MenuOff();
    // Only one scene is loaded at a time, so the first loaded scene is the active one.
    engine().scenes().LoadScene(engine().scenes().ActiveSceneName());
}

void MainMenu::Resume() {
    if (MenuPause* m = menuPause.get()) m->MenuOff();
}

void MainMenu::Quit() {
    engine().Quit();
}

void MainMenu::DescribeActions(ActionList& a) const {
    a.Add("SceneLoad", &MainMenu::SceneLoad);
    a.Add("Resume", &MainMenu::Resume);
    a.Add("Quit", &MainMenu::Quit);
}

void Menu::Awake() {
    if (instMenuUI || !menuTemplate) return;
    instMenuUI = &engine().Instantiate(*menuTemplate, &gameObject());
}

}  // namespace sl

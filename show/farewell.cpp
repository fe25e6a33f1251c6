// The farewell in text mode; the command line goes on at row 20 afterwards.
#include "runtime/screen_services.h"
#include "show/stages.h"

namespace tavik {

// Needs ModeText in force, since the two-colour SetColor is refused in graphics; ShowDriver
// switches beforehand.
void FarewellStage() {
    using enum LineEnd;
    SetColor(8);
    PrintText("Thanks For using my Screen Saver!", Break);
    PrintText("Remember I'm Only 14. With that in mind this dosen't suck that bad.", Break);
    PrintText("My name Is ", Stay);
    SetColor(20, 1);  // blinking red on blue
    // Stay keeps the cursor on the row, so the name and the sentence after it follow the words
    // before them.
    PrintText("Orvan Mesko ", Stay);
    // The background must be given here, or the rest would stay on 1.
    SetColor(8, 0);
    PrintText("You will probablly see it somewhere in the Future.", Break);
    PrintText("But most of my work will be under my Call Sign! Which I", Break);
    PrintText("will keep to myself.", Break);
    PrintText("", Break);
    PrintText("This is mearly a Programing Exercise. I did this Early in 93.", Break);
    PrintText("It is August 4th today. So It's been A while since Scince I", Break);
    PrintText("SCREWED with it.", Break);
    PrintText("", Break);
    PrintText("I am currently working on a game. It has now- Sound Blaster", Break);
    PrintText("Support. With some nice digitized sounds. And pretty VGA Graphics.", Break);
    PrintText("But the actuall game is Pretty Pathetic For NOW that is.", Break);
    PrintText("", Break);
    PrintText("L8r ", Break);
    LocateCursor(20, 1);
    // Returns to the foreground that a switch to ModeText sets.
    SetColor(7);
}

}  // namespace tavik

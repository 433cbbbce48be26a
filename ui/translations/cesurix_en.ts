<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommandTexts</name>
    <message>
        <source>%1 words in list; %2 hyphenations</source>
        <translation>%1 words in list; %2 hyphenations</translation>
    </message>
    <message>
        <source>%1 words in list</source>
        <translation>%1 words in list</translation>
    </message>
    <message>
        <source>%1 words in lijst</source>
        <translation>%1 words in list</translation>
    </message>
    <message>
        <source>%1 woorden</source>
        <translation>%1 words</translation>
    </message>
    <message>
        <source>No hyphenated words</source>
        <translation>No hyphenated words</translation>
    </message>
    <message>
        <source>List is empty</source>
        <translation>List is empty</translation>
    </message>
    <message>
        <source>Hyphenations from document %1 story %2</source>
        <translation>Hyphenations from document %1 story %2</translation>
    </message>
    <message>
        <source>Hyphenations from story %1</source>
        <translation>Hyphenations from story %1</translation>
    </message>
    <message>
        <source>Getting page numbers (document %1, story %2)</source>
        <translation>Getting page numbers (document %1, story %2)</translation>
    </message>
    <message>
        <source>Getting page numbers for story %1</source>
        <translation>Getting page numbers for story %1</translation>
    </message>
    <message>
        <source>Stopped: %1 words so far</source>
        <translation>Stopped: %1 words so far</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Exit without saving</source>
        <translation>Exit without saving</translation>
    </message>
    <message>
        <source>Onverwachte fout (interne foutcode 7)</source>
        <translation>Unexpected error (internal error code 7)</translation>
    </message>
    <message>
        <source>Loading file(s)...</source>
        <translation>Loading file(s)...</translation>
    </message>
    <message>
        <source>Can&apos;t open %1!</source>
        <translation>Can&apos;t open %1!</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>Error reading %1!</source>
        <translation>Error reading %1!</translation>
    </message>
    <message>
        <source>Cannot load %1!</source>
        <translation>Cannot load %1!</translation>
    </message>
    <message>
        <source>The file %1</source>
        <translation>The file %1</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>Bestand %1</source>
        <translation>The file %1</translation>
    </message>
    <message>
        <source>kan niet geopend worden</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>Saved; the file that failed to load is kept as %1</source>
        <translation>Saved; the file that failed to load is kept as %1</translation>
    </message>
    <message>
        <source>InDesign is not running: no automation server for %1</source>
        <translation>InDesign is not running: no automation server for %1</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1</source>
        <translation>Cannot create the data folder %1</translation>
    </message>
    <message>
        <source>Cannot move the discarded list aside: %1</source>
        <translation>Cannot move the discarded list aside: %1</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1 words in list; %2 shown</source>
        <translation>%1 words in list; %2 shown</translation>
    </message>
    <message>
        <source>%1 words in lijst; %2 shown</source>
        <translation>%1 words in lijst; %2 shown</translation>
    </message>
</context>
<context>
    <name>OpenDialog</name>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>.txt files (*.txt)</source>
        <translation>.txt files (*.txt)</translation>
    </message>
    <message>
        <source>Indesign files (*.indd)</source>
        <translation>Indesign files (*.indd)</translation>
    </message>
    <message>
        <source>Choose file(s) to check</source>
        <translation>Choose file(s) to check</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Flags: %1</source>
        <translation>Flags: %1</translation>
    </message>
    <message>
        <source>Accepted word</source>
        <translation>Accepted word</translation>
    </message>
</context>
<context>
    <name>ReviewMenu</name>
    <message>
        <source>Re&amp;view breaks</source>
        <translation>Re&amp;view breaks</translation>
    </message>
    <message>
        <source>&amp;Show accepted words</source>
        <translation>&amp;Show accepted words</translation>
    </message>
    <message>
        <source>Show &amp;flagged words only</source>
        <translation>Show &amp;flagged words only</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Copyright © 2026 the Cesurix developers</source>
        <translation>Copyright © 2026 the Cesurix developers</translation>
    </message>
    <message>
        <source>All rights reserved.</source>
        <translation>All rights reserved.</translation>
    </message>
    <message>
        <source>Uses %1</source>
        <translation>Uses %1</translation>
    </message>
    <message>
        <source>Ctrl+click: number to Roman numeral; Shift+click: Roman numeral to number</source>
        <translation>Ctrl+click: number to Roman numeral; Shift+click: Roman numeral to number</translation>
    </message>
    <message>
        <source>Current word</source>
        <translation>Current word</translation>
    </message>
    <message>
        <source>Choose a check from the options menu, or drop files here</source>
        <translation>Choose a check from the options menu, or drop files here</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Delete item</source>
        <translation>Delete item</translation>
    </message>
    <message>
        <source>Skip item</source>
        <translation>Skip item</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Load file to check</source>
        <translation>Load file to check</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Check &amp;active document</source>
        <translation>Check &amp;active document</translation>
    </message>
    <message>
        <source>Check &amp;book</source>
        <translation>Check &amp;book</translation>
    </message>
    <message>
        <source>&amp;Restore discarded list</source>
        <translation>&amp;Restore discarded list</translation>
    </message>
    <message>
        <source>&amp;Include</source>
        <translation>&amp;Include</translation>
    </message>
    <message>
        <source>&amp;Tables</source>
        <translation>&amp;Tables</translation>
    </message>
    <message>
        <source>&amp;Footnotes</source>
        <translation>&amp;Footnotes</translation>
    </message>
    <message>
        <source>&amp;Discretionary hyphens</source>
        <translation>&amp;Discretionary hyphens</translation>
    </message>
    <message>
        <source>&amp;Page numbers (in files only)</source>
        <translation>&amp;Page numbers (in files only)</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>&amp;Display</translation>
    </message>
    <message>
        <source>&amp;Hints off</source>
        <translation>&amp;Hints off</translation>
    </message>
    <message>
        <source>&amp;Keep on top</source>
        <translation>&amp;Keep on top</translation>
    </message>
    <message>
        <source>Display hyphen (&amp;list)</source>
        <translation>Display hyphen (&amp;list)</translation>
    </message>
    <message>
        <source>&amp;Exclamation mark</source>
        <translation>&amp;Exclamation mark</translation>
    </message>
    <message>
        <source>&amp;Underscore</source>
        <translation>&amp;Underscore</translation>
    </message>
    <message>
        <source>&amp;Tilde</source>
        <translation>&amp;Tilde</translation>
    </message>
    <message>
        <source>&amp;Hyphen</source>
        <translation>&amp;Hyphen</translation>
    </message>
    <message>
        <source>Roman &amp;numerals</source>
        <translation>Roman &amp;numerals</translation>
    </message>
    <message>
        <source>Converts the word field between a number and a Roman numeral</source>
        <translation>Converts the word field between a number and a Roman numeral</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>R&amp;edo</source>
        <translation>R&amp;edo</translation>
    </message>
    <message>
        <source>The InDesign session cannot be loaded; InDesign is not running.</source>
        <translation>The InDesign session cannot be loaded; InDesign is not running.</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message>
        <source>restored list</source>
        <translation>restored list</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Saved in %1</translation>
    </message>
    <message>
        <source>No document is open in InDesign</source>
        <translation>No document is open in InDesign</translation>
    </message>
    <message>
        <source>No book is open in InDesign</source>
        <translation>No book is open in InDesign</translation>
    </message>
    <message>
        <source>&amp;Hints on</source>
        <translation>&amp;Hints on</translation>
    </message>
    <message>
        <source>Versie: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source> (Build </source>
        <translation> (Build </translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be converted.</source>
        <translation>&quot;%1&quot; cannot be converted.</translation>
    </message>
    <message>
        <source>Give a whole number from 1 to 9999, or a Roman numeral from i to mwcmxcix.</source>
        <translation>Give a whole number from 1 to 9999, or a Roman numeral from i to mwcmxcix.</translation>
    </message>
    <message>
        <source>Ornament</source>
        <translation>Ornament</translation>
    </message>
    <message>
        <source>Roman numeral converter</source>
        <translation>Roman numeral converter</translation>
    </message>
    <message>
        <source>The current word, with a hyphen at its break</source>
        <translation>The current word, with a hyphen at its break</translation>
    </message>
    <message>
        <source>Hyphenated words</source>
        <translation>Hyphenated words</translation>
    </message>
    <message>
        <source>Every word broken across two lines, with where it occurs; Enter or a double-click lists its occurrences</source>
        <translation>Every word broken across two lines, with where it occurs; Enter or a double-click lists its occurrences</translation>
    </message>
    <message>
        <source>Occurrences</source>
        <translation>Occurrences</translation>
    </message>
    <message>
        <source>Click an occurrence to select it in InDesign</source>
        <translation>Click an occurrence to select it in InDesign</translation>
    </message>
    <message>
        <source>Running time</source>
        <translation>Running time</translation>
    </message>
    <message>
        <source>Running time of the check</source>
        <translation>Running time of the check</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Word</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>Document %1</source>
        <translation>Document %1</translation>
    </message>
    <message>
        <source>Document %1 of the book</source>
        <translation>Document %1 of the book</translation>
    </message>
    <message>
        <source>Document %1 of %2</source>
        <translation>Document %1 of %2</translation>
    </message>
    <message>
        <source>story %1</source>
        <translation>story %1</translation>
    </message>
    <message>
        <source>table %1, cell %2</source>
        <translation>table %1, cell %2</translation>
    </message>
    <message>
        <source>footnote %1</source>
        <translation>footnote %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>page %1, line %2 of the page</source>
        <translation>page %1, line %2 of the page</translation>
    </message>
</context>
<context>
    <name>VraagMessagePort</name>
    <message>
        <source>The file was not found.</source>
        <translation>The file was not found.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation>It is a folder, not a file.</translation>
    </message>
    <message>
        <source>It is not a regular file.</source>
        <translation>It is not a regular file.</translation>
    </message>
    <message>
        <source>You have no permission to read it.</source>
        <translation>You have no permission to read it.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>The file is empty.</translation>
    </message>
    <message>
        <source>It is not a list file or an InDesign document.</source>
        <translation>It is not a list file or an InDesign document.</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>CommandTexts</name>
    <message>
        <source>%1 words in list; %2 hyphenations</source>
        <translation>%1 woorden in lijst; %2 afbrekingen</translation>
    </message>
    <message>
        <source>%1 words in list</source>
        <translation>%1 woorden in lijst</translation>
    </message>
    <message>
        <source>%1 words in lijst</source>
        <translation>%1 woorden in lijst</translation>
    </message>
    <message>
        <source>%1 woorden</source>
        <translation>%1 woorden</translation>
    </message>
    <message>
        <source>No hyphenated words</source>
        <translation>Geen afgebroken woorden</translation>
    </message>
    <message>
        <source>List is empty</source>
        <translation>Lijst is leeg</translation>
    </message>
    <message>
        <source>Hyphenations from document %1 story %2</source>
        <translation>Afbrekingen uit document %1 artikel %2</translation>
    </message>
    <message>
        <source>Hyphenations from story %1</source>
        <translation>Afbrekingen uit artikel %1</translation>
    </message>
    <message>
        <source>Getting page numbers (document %1, story %2)</source>
        <translation>Paginanummers ophalen (document %1, artikel %2)</translation>
    </message>
    <message>
        <source>Getting page numbers for story %1</source>
        <translation>Paginanummers ophalen voor artikel %1</translation>
    </message>
    <message>
        <source>Stopped: %1 words so far</source>
        <translation>Gestopt: %1 woorden tot nu toe</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Afbreken</translation>
    </message>
    <message>
        <source>Exit without saving</source>
        <translation>Afsluiten zonder opslaan</translation>
    </message>
    <message>
        <source>Onverwachte fout (interne foutcode 7)</source>
        <translation>Onverwachte fout (interne foutcode 7)</translation>
    </message>
    <message>
        <source>Loading file(s)...</source>
        <translation>Bestand(en) laden...</translation>
    </message>
    <message>
        <source>Can&apos;t open %1!</source>
        <translation>Kan %1 niet openen!</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Geen gewoon bestand</translation>
    </message>
    <message>
        <source>Error reading %1!</source>
        <translation>Fout bij het lezen van %1!</translation>
    </message>
    <message>
        <source>Cannot load %1!</source>
        <translation>Kan %1 niet laden!</translation>
    </message>
    <message>
        <source>The file %1</source>
        <translation>Bestand %1</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>kan niet geopend worden</translation>
    </message>
    <message>
        <source>Bestand %1</source>
        <translation>Bestand %1</translation>
    </message>
    <message>
        <source>kan niet geopend worden</source>
        <translation>kan niet geopend worden</translation>
    </message>
    <message>
        <source>Saved; the file that failed to load is kept as %1</source>
        <translation>Opgeslagen; het bestand dat niet geladen kon worden is bewaard als %1</translation>
    </message>
    <message>
        <source>InDesign is not running: no automation server for %1</source>
        <translation>InDesign draait niet: geen automatiseringsserver voor %1</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1</source>
        <translation>Kan de gegevensmap %1 niet maken</translation>
    </message>
    <message>
        <source>Cannot move the discarded list aside: %1</source>
        <translation>Kan de weggelegde lijst niet opzij zetten: %1</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Kan %1 niet schrijven: %2</translation>
    </message>
    <message>
        <source>%1 words in list; %2 shown</source>
        <translation>%1 woorden in lijst; %2 getoond</translation>
    </message>
    <message>
        <source>%1 words in lijst; %2 shown</source>
        <translation>%1 woorden in lijst; %2 getoond</translation>
    </message>
</context>
<context>
    <name>OpenDialog</name>
    <message>
        <source>All files (*)</source>
        <translation>Alle bestanden (*)</translation>
    </message>
    <message>
        <source>.txt files (*.txt)</source>
        <translation>.txt-bestanden (*.txt)</translation>
    </message>
    <message>
        <source>Indesign files (*.indd)</source>
        <translation>InDesign-bestanden (*.indd)</translation>
    </message>
    <message>
        <source>Choose file(s) to check</source>
        <translation>Kies de te controleren bestand(en)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Flags: %1</source>
        <translation>Markeringen: %1</translation>
    </message>
    <message>
        <source>Accepted word</source>
        <translation>Goedgekeurd woord</translation>
    </message>
</context>
<context>
    <name>ReviewMenu</name>
    <message>
        <source>Re&amp;view breaks</source>
        <translation>A&amp;fbrekingen beoordelen</translation>
    </message>
    <message>
        <source>&amp;Show accepted words</source>
        <translation>&amp;Goedgekeurde woorden tonen</translation>
    </message>
    <message>
        <source>Show &amp;flagged words only</source>
        <translation>A&amp;lleen gemarkeerde woorden tonen</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Copyright © 2026 the Cesurix developers</source>
        <translation>Copyright © 2026 de ontwikkelaars van Cesurix</translation>
    </message>
    <message>
        <source>All rights reserved.</source>
        <translation>Alle rechten voorbehouden.</translation>
    </message>
    <message>
        <source>Uses %1</source>
        <translation>Gebruikt %1</translation>
    </message>
    <message>
        <source>Ctrl+click: number to Roman numeral; Shift+click: Roman numeral to number</source>
        <translation>Ctrl+klik: getal naar Romeins cijfer; Shift+klik: Romeins cijfer naar getal</translation>
    </message>
    <message>
        <source>Current word</source>
        <translation>Huidig woord</translation>
    </message>
    <message>
        <source>Choose a check from the options menu, or drop files here</source>
        <translation>Kies een controle in het optiemenu, of sleep bestanden hierheen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opties</translation>
    </message>
    <message>
        <source>Delete item</source>
        <translation>Woord verwijderen</translation>
    </message>
    <message>
        <source>Skip item</source>
        <translation>Woord overslaan</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Terug</translation>
    </message>
    <message>
        <source>Load file to check</source>
        <translation>Bestand laden om te controleren</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Bestand opslaan</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Afsluiten</translation>
    </message>
    <message>
        <source>Check &amp;active document</source>
        <translation>&amp;Actief document controleren</translation>
    </message>
    <message>
        <source>Check &amp;book</source>
        <translation>&amp;Boek controleren</translation>
    </message>
    <message>
        <source>&amp;Restore discarded list</source>
        <translation>Weggelegde lijst &amp;terughalen</translation>
    </message>
    <message>
        <source>&amp;Include</source>
        <translation>&amp;Meenemen</translation>
    </message>
    <message>
        <source>&amp;Tables</source>
        <translation>&amp;Tabellen</translation>
    </message>
    <message>
        <source>&amp;Footnotes</source>
        <translation>&amp;Voetnoten</translation>
    </message>
    <message>
        <source>&amp;Discretionary hyphens</source>
        <translation>&amp;Zachte afbreekstreepjes</translation>
    </message>
    <message>
        <source>&amp;Page numbers (in files only)</source>
        <translation>&amp;Paginanummers (alleen in bestanden)</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>&amp;Weergave</translation>
    </message>
    <message>
        <source>&amp;Hints off</source>
        <translation>&amp;Tips uit</translation>
    </message>
    <message>
        <source>&amp;Keep on top</source>
        <translation>&amp;Altijd bovenop</translation>
    </message>
    <message>
        <source>Display hyphen (&amp;list)</source>
        <translation>Afbreekteken (&amp;lijst)</translation>
    </message>
    <message>
        <source>&amp;Exclamation mark</source>
        <translation>&amp;Uitroepteken</translation>
    </message>
    <message>
        <source>&amp;Underscore</source>
        <translation>&amp;Liggend streepje</translation>
    </message>
    <message>
        <source>&amp;Tilde</source>
        <translation>&amp;Tilde</translation>
    </message>
    <message>
        <source>&amp;Hyphen</source>
        <translation>&amp;Koppelteken</translation>
    </message>
    <message>
        <source>Roman &amp;numerals</source>
        <translation>&amp;Romeinse cijfers</translation>
    </message>
    <message>
        <source>Converts the word field between a number and a Roman numeral</source>
        <translation>Zet het woordveld om tussen een getal en een Romeins cijfer</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Over</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Verwijderen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Ongedaan maken</translation>
    </message>
    <message>
        <source>R&amp;edo</source>
        <translation>Opnieuw &amp;doen</translation>
    </message>
    <message>
        <source>The InDesign session cannot be loaded; InDesign is not running.</source>
        <translation>De InDesign-sessie kan niet geladen worden; InDesign draait niet.</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 en nog %n</numerusform>
            <numerusform>%1 en nog %n</numerusform>
        </translation>
    </message>
    <message>
        <source>restored list</source>
        <translation>teruggehaalde lijst</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Opgeslagen in %1</translation>
    </message>
    <message>
        <source>No document is open in InDesign</source>
        <translation>Er is geen document geopend in InDesign</translation>
    </message>
    <message>
        <source>No book is open in InDesign</source>
        <translation>Er is geen boek geopend in InDesign</translation>
    </message>
    <message>
        <source>&amp;Hints on</source>
        <translation>&amp;Tips aan</translation>
    </message>
    <message>
        <source>Versie: </source>
        <translation>Versie: </translation>
    </message>
    <message>
        <source> (Build </source>
        <translation> (Build </translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be converted.</source>
        <translation>&quot;%1&quot; kan niet omgezet worden.</translation>
    </message>
    <message>
        <source>Give a whole number from 1 to 9999, or a Roman numeral from i to mwcmxcix.</source>
        <translation>Geef een geheel getal van 1 tot 9999, of een Romeins cijfer van i tot mwcmxcix.</translation>
    </message>
    <message>
        <source>Ornament</source>
        <translation>Versiering</translation>
    </message>
    <message>
        <source>Roman numeral converter</source>
        <translation>Omzetter voor Romeinse cijfers</translation>
    </message>
    <message>
        <source>The current word, with a hyphen at its break</source>
        <translation>Het huidige woord, met een afbreekstreepje waar het afgebroken is</translation>
    </message>
    <message>
        <source>Hyphenated words</source>
        <translation>Afgebroken woorden</translation>
    </message>
    <message>
        <source>Every word broken across two lines, with where it occurs; Enter or a double-click lists its occurrences</source>
        <translation>Elk woord dat over twee regels is afgebroken, met waar het voorkomt; Enter of dubbelklikken toont waar het voorkomt</translation>
    </message>
    <message>
        <source>Occurrences</source>
        <translation>Vindplaatsen</translation>
    </message>
    <message>
        <source>Click an occurrence to select it in InDesign</source>
        <translation>Klik op een vindplaats om die in InDesign te selecteren</translation>
    </message>
    <message>
        <source>Running time</source>
        <translation>Looptijd</translation>
    </message>
    <message>
        <source>Running time of the check</source>
        <translation>Looptijd van de controle</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Voortgang</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Word</source>
        <translation>Woord</translation>
    </message>
    <message>
        <source>Document %1</source>
        <translation>Document %1</translation>
    </message>
    <message>
        <source>Document %1 of the book</source>
        <translation>Document %1 van het boek</translation>
    </message>
    <message>
        <source>Document %1 of %2</source>
        <translation>Document %1 van %2</translation>
    </message>
    <message>
        <source>story %1</source>
        <translation>artikel %1</translation>
    </message>
    <message>
        <source>table %1, cell %2</source>
        <translation>tabel %1, cel %2</translation>
    </message>
    <message>
        <source>footnote %1</source>
        <translation>voetnoot %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>regel %1</translation>
    </message>
    <message>
        <source>page %1, line %2 of the page</source>
        <translation>pagina %1, regel %2 van de pagina</translation>
    </message>
</context>
<context>
    <name>VraagMessagePort</name>
    <message>
        <source>The file was not found.</source>
        <translation>Het bestand is niet gevonden.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation>Het is een map, geen bestand.</translation>
    </message>
    <message>
        <source>It is not a regular file.</source>
        <translation>Het is geen gewoon bestand.</translation>
    </message>
    <message>
        <source>You have no permission to read it.</source>
        <translation>U hebt geen toestemming om het te lezen.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Het bestand is leeg.</translation>
    </message>
    <message>
        <source>It is not a list file or an InDesign document.</source>
        <translation>Het is geen lijstbestand en geen InDesign-document.</translation>
    </message>
</context>
</TS>

                        AúNúSúiú AúPúPúLúiúCúAúTúiúOúNú
ALiAS: Zed
ABBREViATION: ZD
Real Name: Jo
Phone #: 
CiTY, STaTE: Anytown
Do You Have A BBS? No
Your BBSs Name: 
Your BBSs Phone #: 
Your BBSs # of Nodes: 
Your BBSs Storage: 
Your BBSs Affils: 
Years as artist: 3
Previous Affils #1: None
Previous Affils #2: 
NOTE: Hello
NOTE: 
NOTE: 
NOTE: 
NOTE: 
NOTE: 
